"""Makes docs/blender-panel.png: Blender's Image Editor with the Huewright panel, the astronaut graded with the
demo grade. Needs a display (xvfb-run works):

BLENDER_USER_SCRIPTS=$(mktemp -d) xvfb-run -s "-screen 0 1600x1000x24" blender --factory-startup --enable-event-simulate --python tests/python/blender_screenshot.py -- \
    build/blender/huewright_blender.zip docs/blender-panel.png
"""

import os
import sys

import bpy

addon_zip, output = sys.argv[sys.argv.index("--") + 1:][:2]
here = os.path.dirname(os.path.abspath(__file__))

bpy.ops.preferences.addon_install(filepath=os.path.abspath(addon_zip), overwrite=True)
bpy.ops.preferences.addon_enable(module="huewright_blender")


def show():
    window = bpy.context.window_manager.windows[0]
    screen = window.screen
    area = max(screen.areas, key=lambda a: a.width * a.height)
    area.type = "IMAGE_EDITOR"
    space = area.spaces.active
    image = bpy.data.images.load(os.path.join(here, "..", "data", "astronaut.png"))
    space.image = image
    space.show_region_ui = True
    bpy.context.scene.view_settings.view_transform = "Standard"  # the picture as an sRGB display shows the file
    settings = bpy.context.scene.huewright
    settings.preset = "demo"
    settings.midTint = (1.0, 0.8, 0.6)
    with bpy.context.temp_override(window=window, area=area, space_data=space):
        bpy.ops.huewright.apply()
    return None


def tab_point():
    window = bpy.context.window_manager.windows[0]
    area = max(window.screen.areas, key=lambda a: a.width * a.height)
    region = next(r for r in area.regions if r.type == "UI")
    # The Huewright tab, fifth down the sidebar's right edge.
    return window, region.x + region.width - 9, region.y + region.height - 240


def point_at_tab():
    # The sidebar opens on its first tab; the Huewright tab is clicked as a user clicks it.
    window, x, y = tab_point()
    window.event_simulate(type="MOUSEMOVE", value="NOTHING", x=x, y=y)
    return None


def click_tab():
    window, x, y = tab_point()
    window.event_simulate(type="LEFTMOUSE", value="PRESS", x=x, y=y)
    window.event_simulate(type="LEFTMOUSE", value="RELEASE", x=x, y=y)
    return None


def shoot():
    window = bpy.context.window_manager.windows[0]
    area = max(window.screen.areas, key=lambda a: a.width * a.height)
    with bpy.context.temp_override(window=window, area=area):
        bpy.ops.screen.screenshot_area(filepath=os.path.abspath(output))
    bpy.ops.wm.quit_blender()


bpy.app.timers.register(show, first_interval=1.0)
bpy.context.preferences.view.show_splash = False
bpy.app.timers.register(point_at_tab, first_interval=2.0)
bpy.app.timers.register(click_tab, first_interval=3.0)
bpy.app.timers.register(shoot, first_interval=5.0)
