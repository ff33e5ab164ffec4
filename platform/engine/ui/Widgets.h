#pragma once
// The engine's widgets in one include. Main loop thread only, like the whole scene graph.
//
// How the module is built, so that each widget has one place to go:
//   - Nodes that show a picture derive from Sprite or hold Sprites (sprite batches, image menu
//     items, the slider's track, progress and thumb); nine-slice sprites (Scale9Sprite) hold a
//     frame or a texture rectangle the same way, take their size from the preferred size and
//     draw nine quads.
//   - Nodes that show a text implement LabelProtocol (LabelTTF, LabelAtlas), so that items,
//     button titles and edit boxes can hold any of them; every measured text goes through
//     TextMetrics (code points through Utf8.h).
//   - Widgets that take touches are Layers (their registration with the touch dispatcher
//     follows the node's life) and decide a hit with HitTest.h: visible with every ancestor,
//     on the content rectangle, not hidden by a ClippingArea ancestor. Menus; Controls
//     (ControlButton, ControlSlider, EditBox: a state, (target, selector) pairs per control
//     event, priority 1 and swallowing by default); ScrollView (priority 0, not swallowing, a
//     ClippingArea that also clips its drawing) and TableView on top of it.
//   - The keyboard reaches the focused EditBox through the TextInputDispatcher.
//   - Frame animations are Animate actions, run by the core's action manager like any other.
#include "engine/ui/Animate.h"
#include "engine/ui/HitTest.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LabelProtocol.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteBatchNode.h"
#include "engine/ui/TextMetrics.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Control.h"
#include "engine/ui/ControlSlider.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/TableView.h"
#include "engine/ui/Utf8.h"
