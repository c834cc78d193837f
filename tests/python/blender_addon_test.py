"""The Blender add-on, headless: installed from the build's zip, it grades a picture as `huewright render` does.

blender -b --factory-startup --python-exit-code 1 --python blender_addon_test.py -- ADDON_ZIP HUEWRIGHT_TOOL
"""

import os
import shutil
import subprocess
import sys
import tempfile

import bpy
import numpy
import OpenImageIO as oiio

addon_zip, tool = sys.argv[sys.argv.index("--") + 1:][:2]
scratch = tempfile.mkdtemp(prefix="huewright-blender-")
failures = []


def check(condition, what):
    print(("ok: " if condition else "FAILED: ") + what)
    if not condition:
        failures.append(what)


def tool_render(background, args, output):
    subprocess.run([tool, "render", "--quiet", "--background", background, "--depth", "float", *args, "-o", output],
                   check=True)
    return oiio.ImageBuf(output).get_pixels(oiio.FLOAT)


def blender_pixels(image):
    width, height = image.size
    pixels = numpy.empty(width * height * 4, numpy.float32)
    image.pixels.foreach_get(pixels)
    return pixels.reshape(height, width, 4)[::-1]  # top row first, as files hold them


bpy.ops.preferences.addon_install(filepath=addon_zip, overwrite=True)
bpy.ops.preferences.addon_enable(module="huewright_blender")
import huewright_blender  # noqa: E402  (installed just now)
import huewright  # noqa: E402

check(huewright.__file__.startswith(os.path.dirname(huewright_blender.__file__)),
      f"the add-on grades with the module it carries ({huewright.__file__})")

# A float picture with varied alpha, as an OpenEXR file: Blender holds it premultiplied, as the file does.
rng = numpy.random.default_rng(11)
picture = rng.uniform(0.0, 1.2, (45, 64, 4)).astype(numpy.float32)
picture[..., 3] = rng.uniform(0.1, 1.0, (45, 64))
picture[..., :3] *= picture[..., 3:]
plate = os.path.join(scratch, "plate.exr")
out = oiio.ImageOutput.create(plate)
out.open(plate, oiio.ImageSpec(64, 45, 4, oiio.FLOAT))
out.write_image(picture)
out.close()
image = bpy.data.images.load(plate)
check((image.alpha_mode, image.colorspace_settings.name) == ("PREMUL", "Linear"), "an OpenEXR image is linear, premultiplied")

# The panel's edits: a preset, then a colour picked in the midtones swatch (its tint numbers follow) and a list item.
settings = bpy.context.scene.huewright
settings.preset = "demo"
settings.midTint = (1.0, 0.5, 0.25)
settings.globalOperation = "1"  # Screen
grade_args = ["--preset", "demo", "--set", "midTint=1,0.5,0.25", "--set", "globalOperation=1"]
tool_file = os.path.join(scratch, "tool.grade")
subprocess.run([tool, "params", *grade_args, "--write-settings", tool_file], check=True)
tool_settings = dict(line.split("=", 1) for line in open(tool_file).read().splitlines() if not line.startswith("#"))
check(numpy.float32(settings.midTintValue) == numpy.float32(tool_settings["midTintValue"]) and
      numpy.float32(settings.midTintStrength) == numpy.float32(tool_settings["midTintStrength"]),
      f"the midtones tint numbers follow the picked colour as in the tool ({settings.midTintValue}, "
      f"{settings.midTintStrength})")
expected = tool_render(plate, grade_args, os.path.join(scratch, "tool.exr"))

bpy.ops.huewright.apply(image=image.name)
graded = bpy.data.images.get(image.name + " graded")
check(graded is not None and graded.alpha_mode == "PREMUL", "Apply makes a new premultiplied image")
check(numpy.array_equal(blender_pixels(graded), expected), "the new image holds the tool's pixels, to the bit")
check(not numpy.array_equal(blender_pixels(image), expected), "the source image is untouched")

# In place, then back.
settings.target = "IN_PLACE"
before = blender_pixels(image).copy()
bpy.ops.huewright.apply(image=image.name)
check(numpy.array_equal(blender_pixels(image), expected), "Apply in place writes the tool's pixels into the image")
bpy.ops.huewright.undo_apply(image=image.name)
check(numpy.array_equal(blender_pixels(image), before), "Undo Apply puts the pixels back")

# One grade file for Blender, the tool and the editor.
settings.grade_file = os.path.join(scratch, "shot.grade")
bpy.ops.huewright.save_grade()
check(open(settings.grade_file).read() == open(tool_file).read(), "Save Grade writes the tool's grade file")
settings.preset = "NONE"
settings.inputGamma = 3.0
bpy.ops.huewright.load_grade()
check(abs(settings.inputGamma - 0.8) < 1e-6 and settings.globalOperation == "1", "Load Grade shows the file's grade")

# The panel groups the parameters as the map's rollout does; internal names are the tooltips.
groups = huewright_blender.panel_groups.groups(huewright.Grade().panel_layout(),
                                               {row["name"] for row in huewright_blender._parameter_rows()})
titles = [title for title, _ in groups]
names = [name for _, rows in groups for row in rows for name in row]
check(titles[1:] == ["Tinting", "Hue/Saturation", "Input Levels", "Output Levels", "Tint Range Controls"],
      f"groups as the rollout's group boxes: {titles}")
check(sorted(names) == sorted(r["name"] for r in huewright_blender._parameter_rows()), "every value parameter once")
check(["midTint", "midTintValue", "midTintStrength"] in [row for _, rows in groups for row in rows],
      "a tint's swatch, value and strength share a row")
check(type(settings).bl_rna.properties["inputGamma"].description == "inputGamma", "tooltips are internal names")

shutil.rmtree(scratch)
if failures:
    raise SystemExit(f"blender_addon_test: {len(failures)} failed")
print("blender_addon_test: all passed")
