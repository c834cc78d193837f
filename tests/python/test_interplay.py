"""With the libraries a pipeline already uses: OpenImageIO's buffers and files, OpenColorIO's CPU processors."""

import os

import numpy
import OpenImageIO as oiio
import PyOpenColorIO as ocio

import huewright
from conftest import DATA, EVERY_STAGE, read_picture, run_tool, same_bits, set_args, write_picture

ASTRONAUT = os.path.join(DATA, "astronaut.png")


def test_openimageio_buffers_in_and_files_out(tmp_path):
    source = oiio.ImageBuf(ASTRONAUT)
    pixels = source.get_pixels(oiio.FLOAT)  # height x width x 3, values as the 8-bit file holds them
    graded = huewright.Grade(preset="demo").apply(pixels)
    # Out through an ImageOutput as 8 bits, and through ImageBuf.set_pixels as float OpenEXR.
    spec = oiio.ImageSpec(source.spec())
    out = oiio.ImageOutput.create(str(tmp_path / "script.png"))
    assert out.open(str(tmp_path / "script.png"), spec) and out.write_image(graded)
    out.close()
    buffer = oiio.ImageBuf(oiio.ImageSpec(spec.width, spec.height, 3, oiio.FLOAT))
    assert buffer.set_pixels(buffer.roi, graded) and buffer.write(str(tmp_path / "script.exr"))
    run_tool("render", "--quiet", "--background", ASTRONAUT, "--preset", "demo", "-o", str(tmp_path / "tool.png"))
    run_tool("render", "--quiet", "--background", ASTRONAUT, "--preset", "demo", "--depth", "float",
             "-o", str(tmp_path / "tool.exr"))
    script_png, tool_png = (oiio.ImageBuf(str(tmp_path / n)).get_pixels(oiio.UINT8) for n in ("script.png", "tool.png"))
    assert numpy.array_equal(script_png, tool_png)
    assert same_bits(read_picture(tmp_path / "script.exr"), read_picture(tmp_path / "tool.exr")[..., :3]) == 0
    assert not numpy.array_equal(script_png, source.get_pixels(oiio.UINT8))  # the grade did something


def make_config(path):
    """A config of our own: linear as the reference, an sRGB-curved encoding and a 1.8 gamma one."""
    config = ocio.Config.CreateRaw()
    srgb = ocio.ColorSpace(name="srgb_encoded")
    srgb.setTransform(ocio.ExponentWithLinearTransform(gamma=[2.4, 2.4, 2.4, 1.0], offset=[0.055, 0.055, 0.055, 0.0],
                                                       direction=ocio.TRANSFORM_DIR_INVERSE),
                      ocio.COLORSPACE_DIR_FROM_REFERENCE)
    gamma = ocio.ColorSpace(name="gamma18")
    gamma.setTransform(ocio.ExponentTransform(value=[1.8, 1.8, 1.8, 1.0], direction=ocio.TRANSFORM_DIR_INVERSE),
                       ocio.COLORSPACE_DIR_FROM_REFERENCE)
    for space in (srgb, gamma):
        config.addColorSpace(space)
    config.setRole(ocio.ROLE_SCENE_LINEAR, "raw")
    config.validate()
    path.write_text(config.serialize())
    return config


def convert(config, source, target, pixels):
    processor = config.getProcessor(source, target).getDefaultCPUProcessor()
    converted = numpy.ascontiguousarray(pixels, numpy.float32)
    processor.applyRGBA(converted)
    return converted


def test_opencolorio_processors_around_a_grade_match_the_tools_colour_spaces(tmp_path, random_pixels):
    config_path = tmp_path / "config.ocio"
    config = make_config(config_path)
    encoded = numpy.clip(random_pixels(32, 48, seed=8, opaque=True), 0, 1)
    write_picture(tmp_path / "plate.exr", encoded, colorSpace="srgb_encoded")
    run_tool("render", "--quiet", "--background", str(tmp_path / "plate.exr"), "--colorconfig", str(config_path),
             "--colorspace-in", "raw", "--colorspace-out", "gamma18", "--depth", "float", *set_args(EVERY_STAGE),
             "-o", str(tmp_path / "tool.tif"))
    tool = read_picture(tmp_path / "tool.tif")
    # The same with OpenColorIO's CPU processors in the script: into the grading space, the grade, out again.
    linear = convert(config, "srgb_encoded", "raw", encoded)
    graded = huewright.Grade(**EVERY_STAGE).apply(linear)
    script = convert(config, "raw", "gamma18", graded)
    assert numpy.abs(script - tool).max() <= 2e-6
    ungraded = convert(config, "raw", "gamma18", linear)
    assert numpy.abs(ungraded - tool).max() > 0.01  # the grade is in there
