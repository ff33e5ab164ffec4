"""Reads the art manifest and expands its families into single entries."""
import itertools
import json

# Frame states by letter: normal, pressed, disabled, selected.
STATE_LETTERS = "npds"


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def _words(manifest):
    return manifest.get("words", {})


def _caption(entry, args, words):
    """The caption of one member of a family: {0}, {1}... take the arguments (through the word
    table; the first argument through "captions" when the entry lists one per value)."""
    template = entry.get("caption", "")
    shown = [words.get(str(a), str(a)) for a in args]
    if args and "captions" in entry:
        first_values = entry["args"][0]
        shown[0] = entry["captions"][first_values.index(args[0])]
    return template.format(*shown)


def _fields(entry):
    """The form fields drawn on a panel (see looks.form_fields), as a hashable tuple."""
    return tuple(tuple(sorted((k, tuple(v) if isinstance(v, list) else v) for k, v in field.items()))
                 for field in entry.get("fields", []))


fields_of = _fields  # for the images read by file too


def frames_of(entry, words):
    """(name, (w, h), look, caption, state, fields) for every frame an entry names."""
    size = tuple(entry["size"])
    look = entry.get("look", "button")
    fields = _fields(entry)
    if "button" in entry:
        states = entry.get("states", "np")
        first = entry.get("first", 1)
        return [(entry["button"] % (first + i), size, look, entry.get("caption", ""), state, fields)
                for i, state in enumerate(states)]
    if "pattern" in entry:
        out = []
        state_arg = entry.get("state_arg")
        for args in itertools.product(*entry["args"]):
            state = entry.get("state", "n")
            if state_arg is not None:
                state = entry.get("states", "npd")[args[state_arg] - 1]
            out.append((entry["pattern"] % args, size, look, _caption(entry, args, words), state, fields))
        return out
    names = entry["names"] if "names" in entry else [entry["name"]]
    return [(name, size, look, entry.get("caption", ""), entry.get("state", "n"), fields) for name in names]


def sheet_frames(manifest, sheet):
    words = _words(manifest)
    out = []
    for entry in manifest["sheets"][sheet]["frames"]:
        out.extend(frames_of(entry, words))
    return out


def sound_paths(manifest):
    out = []
    for entry in manifest["sounds"]:
        if isinstance(entry, str):
            out.append(entry)
        else:
            out.extend(entry["pattern"] % args for args in itertools.product(*entry["args"]))
    return out


def frame_names(manifest):
    """Every frame name of every sheet."""
    return {frame[0] for sheet in manifest["sheets"] for frame in sheet_frames(manifest, sheet)}


def file_names(manifest):
    """Every image file (relative to the resource folder) the manifest makes, sheets' textures included."""
    files = set()
    for sheet, spec in manifest["sheets"].items():
        directory = sheet.rsplit("/", 1)[0] + "/" if "/" in sheet else ""
        files.add(sheet)
        files.add(directory + spec["texture"])
    for group in ("images", "card_sheets", "tile_sheets", "glyph_images"):
        files.update(item["file"] for item in manifest[group])
    return files
