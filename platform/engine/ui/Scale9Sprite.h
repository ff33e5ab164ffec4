#pragma once
// A nine-slice sprite: an image cut by its cap insets into three columns and three rows, drawn
// at any size with the four corners kept at their size, the edges stretched along one axis and
// the middle stretched along both. Main loop thread only.
//
// The image is a sprite frame (by itself or by name) or a rectangle of an image file's texture;
// the cap insets are the middle rectangle in the image's space (pixels, origin top-left as in the
// image file). Insets of zero size take the middle third of each side. The node's content size
// is the preferred size (the image's size until one is set); when it is smaller than the two caps
// of an axis, the caps of that axis shrink in proportion and the middle vanishes.
//
// A sprite asked for a frame or file that does not exist is empty (no image, zero size) and
// leaves a log line, as an empty nine-slice sprite (an edit box without a background) is.
// A trimmed frame is drawn as its rectangle (the trimmed margins are not added back).
// A frame stored rotated in its sheet is cut in its own (unrotated) space; each quad's source is
// then the region of the sheet the slice occupies, given by its top-left corner in the sheet and
// its unrotated size, the convention of sprite frames.
#include <string>

#include "engine/core/Node.h"
#include "engine/services/SpriteFrame.h"
#include "engine/services/Texture2D.h"

namespace plat {

class Scale9Sprite : public Node {
public:
    static Scale9Sprite* create();
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect());
    // A rectangle (pixels) of the image file's texture; a zero rectangle takes the whole image.
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* create(const std::string& file) { return create(file, Rect(), Rect()); }

    ~Scale9Sprite() override;
    const char* className() const override { return "Scale9Sprite"; }

    bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    bool initWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets);

    // The displayed size (the content size).
    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& preferredSize() const { return getContentSize(); }
    // The image's own size.
    const Size& originalSize() const { return m_originalSize; }
    void setCapInsets(const Rect& capInsets) { m_capInsets = capInsets; }
    const Rect& capInsets() const { return m_capInsets; }

    Texture2D* texture() const { return m_texture; }
    SpriteFrame* spriteFrame() const { return m_frame; }
    // The frame's name, or the texture's key for an image file; "" when empty (tests).
    std::string spriteFrameName() const;
    bool isEmpty() const { return m_texture == nullptr; }

    void draw(DrawList& list, const DrawState& state) const override;

private:
    void setImage(Texture2D* texture, SpriteFrame* frame, const Rect& rect, bool rotated, const Rect& capInsets);
    // The middle rectangle the insets name, made valid for the image size.
    Rect effectiveInsets() const;
    // The sheet region of a slice given in the image's own space.
    Rect sheetRegion(const Rect& slice) const;

    Texture2D* m_texture = nullptr;  // retained
    SpriteFrame* m_frame = nullptr;  // retained
    Rect m_rect;                     // the image in the texture (unrotated size)
    bool m_rotated = false;
    Size m_originalSize;
    Rect m_capInsets;
};

}  // namespace plat
