#include "engine/ui/TextMetrics.h"

namespace plat {

Size measureText(const std::string& text, float fontSize) {
    TextStyle style;
    style.fontSize = fontSize;
    return render::measureText(text, style);
}

}  // namespace plat
