"""Shared helpers: the built tool as the reference, and pictures through OpenImageIO."""

import os
import subprocess

import numpy
import OpenImageIO as oiio
import pytest

TOOL = os.environ.get("HUEWRIGHT_TOOL", "")
DATA = os.path.join(os.path.dirname(__file__), "..", "data")

# The grade with every stage of the map active (the benchmarks' and the engine tests' table, as --set texts).
EVERY_STAGE = dict(inputLow=0.05, inputGamma=1.2, inputHigh=0.95, outputLow=0.02, outputHigh=0.98,
                   lowTintValue=0.6, lowTintStrength=0.4, midTintValue=0.1, midTintStrength=0.3,
                   highlightTintValue=0.15, highlightTintStrength=0.5, lowHueValue=0.1, midHueValue=0.05,
                   highlightHueValue=0.2, lowSatValue=1.2, midSatValue=0.9, highlightSatValue=1.4,
                   lowRangeBaseline=0.7, highRangeBaseline=0.3, lowRangeExp=1.5, highRangeExp=0.8,
                   masterTintValue=0.9, masterTintStrength=0.2, hueOffsetMaster=0.05, satMultMaster=1.1, blend=0.9)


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
