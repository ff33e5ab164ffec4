#pragma once
// What every node that shows a text offers (text labels, number labels), so that menu items,
// buttons and edit boxes can hold any of them.
#include <string>

namespace plat {

class LabelProtocol {
public:
    virtual ~LabelProtocol() = default;
    virtual void setString(const std::string& text) = 0;
    virtual const std::string& getString() const = 0;
};

}  // namespace plat
