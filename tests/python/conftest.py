"""Shared helpers: the built tool as the reference, and pictures through OpenImageIO."""

import os
import subprocess
import sys

import numpy
import OpenImageIO as oiio
import pytest

TOOL = os.environ.get("HUEWRIGHT_TOOL", "")
DATA = os.path.join(os.path.dirname(__file__), "..", "data")

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "shared"))
from every_stage_active import every_stage_active  # noqa: E402

# The grade with every stage of the map active, as the benchmarks and the engine tests have it.
EVERY_STAGE = every_stage_active()


def set_args(params):
    args = []
    for name, value in params.items():
        text = ",".join(repr(float(v)) for v in value) if isinstance(value, tuple) else str(value)
        args += ["--set", f"{name}={text}"]
    return args


def run_tool(*args, input_text=None, check=True):
    assert TOOL, "HUEWRIGHT_TOOL names the built huewright tool (ctest sets it)"
    result = subprocess.run([TOOL, *args], input=input_text, capture_output=True, text=True)
    if check and result.returncode != 0:
        raise AssertionError(f"huewright {' '.join(args)} failed: {result.stderr}")
    return result


def write_picture(path, pixels, **attributes):
    spec = oiio.ImageSpec(pixels.shape[1], pixels.shape[0], pixels.shape[2], oiio.FLOAT)
    for name, value in attributes.items():
        spec.attribute(name, value)
    out = oiio.ImageOutput.create(str(path))
    assert out.open(str(path), spec), oiio.geterror()
    assert out.write_image(pixels)
    out.close()


def read_picture(path, unassociated=False):
    config = oiio.ImageSpec()
    if unassociated:
        config.attribute("oiio:UnassociatedAlpha", 1)
    buffer = oiio.ImageBuf(str(path), 0, 0, config)
    pixels = buffer.get_pixels(oiio.FLOAT)
    assert pixels is not None, buffer.geterror()
    return pixels


def same_bits(a, b):
    """Equal to the bit, NaNs of either sign counting as equal."""
    a, b = numpy.asarray(a, numpy.float32), numpy.asarray(b, numpy.float32)
    assert a.shape == b.shape
    both_nan = numpy.isnan(a) & numpy.isnan(b)
    differ = (a.view(numpy.uint32) != b.view(numpy.uint32)) & ~both_nan
    return int(differ.sum())


@pytest.fixture
def random_pixels():
    def make(height, width, channels=4, seed=1, opaque=False):
        rng = numpy.random.default_rng(seed)
        pixels = rng.uniform(-0.1, 1.3, (height, width, channels)).astype(numpy.float32)
        if channels == 4:
            pixels[..., 3] = 1.0 if opaque else rng.uniform(0.05, 1.0, (height, width))
        return pixels
    return make
