/*
 * Builds and owns the flat list of draw commands that a scene walk fills and a renderer paints
 * later. Each adder copies the transform, rect and style it needs into a new command, so the list
 * doesn't depend on the DrawState after the call. Textures are the one shared resource: quad()
 * takes a reference per command and clear() gives it back, which the destructor and move
 * assignment rely on.
 */
#include "engine/core/DrawList.h"

#include "engine/services/Texture2D.h"

namespace plat {

DrawList::DrawList(DrawList&& other) noexcept : m_commands(std::move(other.m_commands)) {
    other.m_commands.clear();
}

// Drops this list's own commands first, since overwriting the vector would lose their texture
// references without releasing them.
DrawList& DrawList::operator=(DrawList&& other) noexcept {
    if (this != &other) {
        clear();
        m_commands = std::move(other.m_commands);
        // Empties the vector directly, not through clear(): the references moved along with the
        // commands and must not be released here.
        other.m_commands.clear();
    }
    return *this;
}

DrawList::~DrawList() { clear(); }

void DrawList::clear() {
    for (DrawCommand& command : m_commands) {
        if (command.texture) command.texture->release();
    }
    m_commands.clear();
}

// Joins the cascaded tint and opacity into one colour, e.g. tint (255, 0, 0) at opacity 128 gives
// (255, 0, 0, 128).
static Color4B shown(const DrawState& state) {
    return Color4B(state.color.r, state.color.g, state.color.b, state.opacity);
}

void DrawList::quad(const DrawState& state, const Rect& rect, Texture2D* texture, const Rect& source,
                    bool sourceRotated, bool flipX, bool flipY) {
    // Without a texture no command is added, so clear() finds a null texture only on the other
    // kinds.
    if (!texture) return;
    DrawCommand command;
    command.kind = DrawCommand::Kind::TexturedQuad;
    command.toWorld = state.toWorld;
    command.rect = rect;
    command.color = shown(state);
    texture->retain();
    command.texture = texture;
    command.source = source;
    command.sourceRotated = sourceRotated;
    command.flipX = flipX;
    command.flipY = flipY;
    m_commands.push_back(std::move(command));
}

void DrawList::solidRect(const DrawState& state, const Rect& rect, const Color4B& color) {
    DrawCommand command;
    command.kind = DrawCommand::Kind::SolidRect;
    command.toWorld = state.toWorld;
    command.rect = rect;
    command.color = color;
    m_commands.push_back(std::move(command));
}

void DrawList::text(const DrawState& state, const Rect& rect, const std::string& text, const TextStyle& style) {
    DrawCommand command;
    command.kind = DrawCommand::Kind::Text;
    command.toWorld = state.toWorld;
    command.rect = rect;
    command.color = shown(state);
    command.text = text;
    command.style = style;
    m_commands.push_back(std::move(command));
}

void DrawList::pushClip(const DrawState& state, const Rect& rect) {
    DrawCommand command;
    command.kind = DrawCommand::Kind::PushClip;
    command.toWorld = state.toWorld;
    command.rect = rect;
    m_commands.push_back(std::move(command));
}

void DrawList::popClip() {
    DrawCommand command;
    command.kind = DrawCommand::Kind::PopClip;
    m_commands.push_back(std::move(command));
}

}  // namespace plat
