"""Huewright in Blender's Image Editor: grade an image datablock with the map the huewright tool renders."""

bl_info = {
    "name": "Huewright",
    "author": "Huewright",
    "version": (0, 81),
    "blender": (3, 4, 0),
    "location": "Image Editor > Sidebar > Huewright",
    "description": "Grades images with Huewright's colour-correction map; grade files shared with the tool and editor",
    "category": "Image",
}

import os
import sys

# The add-on carries its own build of the module (with the plug-in module beside it); an installed one is the
# fallback when the add-on was copied without it.
_BUNDLED = os.path.join(os.path.dirname(__file__), "lib")
if os.path.isdir(_BUNDLED) and _BUNDLED not in sys.path:
    sys.path.insert(0, _BUNDLED)

import bpy  # noqa: E402
import numpy  # noqa: E402

import huewright  # noqa: E402

from . import panel_groups  # noqa: E402

# The parameters the panel shows: values (maps and references belong to the host's scene, not to an image grade).
_VALUE_TYPES = {"float", "int", "bool", "list", "colour"}

# One Grade per scene, made from the scene's properties when first needed; edits go to it as the panel's edits.
_grades = {}
# Pixels an in-place apply replaced, per image name, for Undo Apply (Blender's undo keeps no script-set pixels).
_replaced = {}
_syncing = False


_rows = []


def _parameter_rows():
    if not _rows:
        _rows.extend(row for row in huewright.Grade().params() if row["type"] in _VALUE_TYPES)
    return _rows


def _row(name):
    return next(row for row in _parameter_rows() if row["name"] == name)


def grade_of(scene):
    """The scene's Grade, holding the values its Huewright properties show."""
    grade = _grades.get(scene.name)
    if grade is None:
        grade = huewright.Grade()
        settings = scene.huewright
        grade.update({row["name"]: _blender_value(settings, row) for row in _parameter_rows()
                      if settings.is_property_set(row["name"])})
        _grades[scene.name] = grade
    return grade


def _blender_value(settings, row):
    """The property's value as the grade takes it: list items by index (their identifiers)."""
    value = getattr(settings, row["name"])
    if row["type"] == "colour":
        return tuple(float(c) for c in value)
    if row["type"] == "list":
        return int(value)
    return value


def sync_from_grade(scene, grade):
    """Shows the grade's values in the scene's properties (the tints' numbers follow their colours, and back)."""
    global _syncing
    _syncing = True
    try:
        settings = scene.huewright
        for row in _parameter_rows():
            value = grade[row["name"]]
            if row["type"] == "list":
                index = row["items"].index(value) if isinstance(value, str) else value
                if _blender_value(settings, row) != index:
                    setattr(settings, row["name"], str(index))
                continue
            if row["type"] == "colour":
                value = tuple(value)
            if _blender_value(settings, row) != value:
                setattr(settings, row["name"], value)
    finally:
        _syncing = False
    _grades[scene.name] = grade


def _edited(name):
    def update(settings, context):
        if _syncing:
            return
        scene = settings.id_data
        grade = grade_of(scene)
        grade[name] = _blender_value(settings, _row(name))
        sync_from_grade(scene, grade)
    return update


def _preset_chosen(settings, context):
    if _syncing or settings.preset == "NONE":
        return
    sync_from_grade(settings.id_data, huewright.Grade(preset=settings.preset))


def _parameter_property(row):
    name, label = row["name"], row["display_name"] or row["name"]
    common = dict(name=label, description=name, update=_edited(name))
    low, _, high = row["range"].partition(" to ")
    if row["type"] == "float":
        bounds = dict(min=float(low), max=float(high)) if high else {}
        return bpy.props.FloatProperty(default=float(row["default"]), precision=3, step=1, **bounds, **common)
    if row["type"] == "int":
        bounds = dict(min=int(low), max=int(high)) if high else {}
        return bpy.props.IntProperty(default=int(row["default"]), **bounds, **common)
    if row["type"] == "bool":
        return bpy.props.BoolProperty(default=row["default"] == "true", **common)
    if row["type"] == "list":
        items = [(str(index), item, f"{name}={index}", index) for index, item in enumerate(row["items"])]
        return bpy.props.EnumProperty(items=items, default=row["default"].split()[0], **common)
    colour = tuple(float(c) for c in row["default"].split(","))
    return bpy.props.FloatVectorProperty(subtype="COLOR", size=3, soft_min=0.0, soft_max=1.0, default=colour,
                                         **common)


def _settings_class():
    annotations = {row["name"]: _parameter_property(row) for row in _parameter_rows()}
    presets = [("NONE", "(choose a preset)", "Start from a preset: replaces every setting", 0)]
    presets += [(name, name, text, i + 1) for i, (name, text) in enumerate(sorted(huewright.presets().items()))]
    annotations["preset"] = bpy.props.EnumProperty(name="Preset", items=presets, update=_preset_chosen)
    annotations["grade_file"] = bpy.props.StringProperty(
        name="Grade file", subtype="FILE_PATH", default="//shot.grade",
        description="A grade file (NAME=VALUE lines) that huewright render --settings and the editor read too")
    annotations["target"] = bpy.props.EnumProperty(name="Apply to", items=[
        ("NEW", "New image", "Write the graded picture into a new image datablock"),
        ("IN_PLACE", "In place", "Replace the image's pixels (Undo Apply puts them back)")])
    return type("HuewrightSettings", (bpy.types.PropertyGroup,), {"__annotations__": annotations})


def _image_of(context, name):
    if name:
        return bpy.data.images.get(name)
    space = getattr(context, "space_data", None)
    return getattr(space, "image", None)


def alpha_mode_of(image):
    """How the add-on hands the image's pixels to the map: Blender's float buffers of premultiplied images
    (OpenEXR's) hold premultiplied colour, byte buffers and straight images straight colour."""
    return "premultiplied" if image.alpha_mode == "PREMUL" and image.is_float else "straight"


def grade_image(image, grade):
    """The image graded, as (height, width, 4) floats in Blender's row order (bottom row first)."""
    width, height = image.size
    pixels = numpy.empty(width * height * 4, numpy.float32)
    image.pixels.foreach_get(pixels)
    pixels = pixels.reshape(height, width, 4)
    graded = numpy.empty_like(pixels)
    # Blender's rows run bottom to top, the map's (as the tool's) top to bottom: both passed as flipped views.
    grade.apply(pixels[::-1], alpha=alpha_mode_of(image), out=graded[::-1])
    return graded


class HUEWRIGHT_OT_apply(bpy.types.Operator):
    """Grade the image with the settings shown in the Huewright panel"""
    bl_idname = "huewright.apply"
    bl_label = "Apply"
    bl_options = {"REGISTER", "UNDO"}

    image: bpy.props.StringProperty(name="Image", description="The image datablock; empty: the editor's image")

    def execute(self, context):
        image = _image_of(context, self.image)
        if image is None or image.size[0] == 0:
            self.report({"ERROR"}, "huewright: error: no image with pixels to grade; open or load an image first")
            return {"CANCELLED"}
        settings = context.scene.huewright
        try:
            graded = grade_image(image, grade_of(context.scene))
        except (ValueError, OSError) as error:
            self.report({"ERROR"}, f"huewright: error: {error}")
            return {"CANCELLED"}
        if settings.target == "IN_PLACE":
            previous = numpy.empty(len(image.pixels), numpy.float32)
            image.pixels.foreach_get(previous)
            _replaced[image.name] = previous
            image.pixels.foreach_set(graded.ravel())
            image.update()
            result = image
        else:
            # A byte image stays one (8 bits, as a render to PNG), a float image stays float.
            result = bpy.data.images.new(image.name + " graded", image.size[0], image.size[1], alpha=True,
                                         float_buffer=image.is_float)
            result.colorspace_settings.name = image.colorspace_settings.name
            result.alpha_mode = "PREMUL" if alpha_mode_of(image) == "premultiplied" else "STRAIGHT"
            result.pixels.foreach_set(graded.ravel())
            result.update()
        space = getattr(context, "space_data", None)
        if space is not None and space.type == "IMAGE_EDITOR":
            space.image = result
        self.report({"INFO"}, f"huewright: graded {image.name} into {result.name}")
        return {"FINISHED"}


class HUEWRIGHT_OT_undo_apply(bpy.types.Operator):
    """Put back the pixels the last in-place Apply replaced"""
    bl_idname = "huewright.undo_apply"
    bl_label = "Undo Apply"

    image: bpy.props.StringProperty(name="Image", description="The image datablock; empty: the editor's image")

    @classmethod
    def poll(cls, context):
        return bool(_replaced)

    def execute(self, context):
        image = _image_of(context, self.image)
        if image is None or image.name not in _replaced:
            self.report({"ERROR"}, "huewright: error: this image was not graded in place; nothing to put back")
            return {"CANCELLED"}
        image.pixels.foreach_set(_replaced.pop(image.name))
        image.update()
        return {"FINISHED"}


class HUEWRIGHT_OT_save_grade(bpy.types.Operator):
    """Write the settings to the grade file, for huewright render --settings, the editor and Load Grade"""
    bl_idname = "huewright.save_grade"
    bl_label = "Save Grade"

    def execute(self, context):
        path = bpy.path.abspath(context.scene.huewright.grade_file)
        try:
            grade_of(context.scene).save_settings(path)
        except (ValueError, OSError) as error:
            self.report({"ERROR"}, f"huewright: error: {error}")
            return {"CANCELLED"}
        self.report({"INFO"}, f"huewright: wrote {path}")
        return {"FINISHED"}


class HUEWRIGHT_OT_load_grade(bpy.types.Operator):
    """Read the grade file: every setting not in it goes back to a new map's"""
    bl_idname = "huewright.load_grade"
    bl_label = "Load Grade"

    def execute(self, context):
        path = bpy.path.abspath(context.scene.huewright.grade_file)
        try:
            grade = huewright.Grade(settings=path)
        except (ValueError, OSError) as error:
            self.report({"ERROR"}, f"huewright: error: {error}")
            return {"CANCELLED"}
        sync_from_grade(context.scene, grade)
        return {"FINISHED"}


class HUEWRIGHT_PT_grade(bpy.types.Panel):
    bl_label = "Huewright"
    bl_space_type = "IMAGE_EDITOR"
    bl_region_type = "UI"
    bl_category = "Huewright"

    def draw(self, context):
        settings = context.scene.huewright
        layout = self.layout
        layout.prop(settings, "grade_file")
        row = layout.row(align=True)
        row.operator(HUEWRIGHT_OT_load_grade.bl_idname)
        row.operator(HUEWRIGHT_OT_save_grade.bl_idname)
        layout.prop(settings, "preset")
        row = layout.row(align=True)
        row.prop(settings, "target", expand=True)
        row = layout.row(align=True)
        row.operator(HUEWRIGHT_OT_apply.bl_idname)
        row.operator(HUEWRIGHT_OT_undo_apply.bl_idname)


def _group_panel(index, title, rows):
    def draw(self, context):
        settings = context.scene.huewright
        for names in rows:
            row = self.layout.row(align=True)
            for name in names:
                row.prop(settings, name)
    return type(f"HUEWRIGHT_PT_group_{index}", (bpy.types.Panel,), {
        "bl_label": title, "bl_space_type": "IMAGE_EDITOR", "bl_region_type": "UI", "bl_category": "Huewright",
        "bl_parent_id": "HUEWRIGHT_PT_grade", "bl_options": {"DEFAULT_CLOSED"} if index > 0 else set(),
        "draw": draw})


_classes = []


def register():
    settings_class = _settings_class()
    wanted = {row["name"] for row in _parameter_rows()}
    groups = panel_groups.groups(huewright.Grade().panel_layout(), wanted)
    _classes[:] = [settings_class, HUEWRIGHT_OT_apply, HUEWRIGHT_OT_undo_apply, HUEWRIGHT_OT_save_grade,
                   HUEWRIGHT_OT_load_grade, HUEWRIGHT_PT_grade]
    _classes.extend(_group_panel(i, title, rows) for i, (title, rows) in enumerate(groups))
    for cls in _classes:
        bpy.utils.register_class(cls)
    bpy.types.Scene.huewright = bpy.props.PointerProperty(type=settings_class)


def unregister():
    del bpy.types.Scene.huewright
    for cls in reversed(_classes):
        bpy.utils.unregister_class(cls)
    _classes.clear()
    _grades.clear()
    _replaced.clear()
    _rows.clear()
