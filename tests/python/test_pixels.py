"""Pixels and colours against the tool: apply, view, eval and lut give what huewright render, eval and lut give."""

import threading

import numpy
import pytest

import huewright
from conftest import EVERY_STAGE, read_picture, run_tool, same_bits, set_args, write_picture

FOREGROUND_GRADE = dict(EVERY_STAGE, globalOperation="Multiply", blend=0.7, redSource="FG")


@pytest.mark.parametrize("extension,attributes,alpha,params", [
    # OpenEXR holds premultiplied colour; the tool divides it on reading and multiplies again on writing.
    ("exr", {}, "premultiplied", EVERY_STAGE),
    # A float TIFF with unassociated alpha keeps straight colour both ways.
    ("tif", {"oiio:UnassociatedAlpha": 1}, "straight", EVERY_STAGE),
    ("tif", {"oiio:UnassociatedAlpha": 1}, "straight", FOREGROUND_GRADE),
])
def test_apply_gives_the_tools_render(tmp_path, random_pixels, extension, attributes, alpha, params):
    background = random_pixels(37, 53, seed=2)
    foreground = random_pixels(20, 30, seed=3)
    if alpha == "premultiplied":
        background[..., :3] *= background[..., 3:]
    files = {name: tmp_path / f"{name}.{extension}" for name in ("bg", "fg", "out")}
    write_picture(files["bg"], background, **attributes)
    write_picture(files["fg"], foreground, **attributes)
    run_tool("render", "--quiet", "--background", str(files["bg"]), "--foreground", str(files["fg"]),
             "--depth", "float", *set_args(params), "-o", str(files["out"]))
    # Pixels as the files hold them, read back the way they were written.
    background = read_picture(files["bg"], unassociated=alpha == "straight")
    rendered = read_picture(files["out"], unassociated=alpha == "straight")
    grade = huewright.Grade(**params)
    graded = grade.apply(background, foreground, alpha=alpha)
    assert graded.dtype == numpy.float32 and graded.shape == background.shape
    assert same_bits(graded, rendered) == 0
    assert same_bits(grade.apply(background, foreground, alpha=alpha, threads=1), rendered) == 0


def test_any_layout_gives_the_same_pixels(random_pixels):
    grade = huewright.Grade(**EVERY_STAGE)
    rgba = random_pixels(24, 40, seed=4)
    expected = grade.apply(rgba)
    # A transposed view, every other column of a wider picture, and a Fortran-ordered copy.
    wide = numpy.repeat(rgba, 2, axis=1)
    layouts = [numpy.ascontiguousarray(rgba.transpose(1, 0, 2)).transpose(1, 0, 2), wide[:, ::2],
               numpy.asfortranarray(rgba)]
    for layout in layouts:
        assert not layout.flags.c_contiguous
        assert same_bits(grade.apply(layout), expected) == 0
    # Three channels: alpha 1 in, the map's alpha dropped out.
    opaque = rgba.copy()
    opaque[..., 3] = 1.0
    rgb = grade.apply(numpy.ascontiguousarray(opaque[..., :3]))
    assert rgb.shape == (24, 40, 3) and same_bits(rgb, grade.apply(opaque)[..., :3]) == 0
    assert same_bits(grade.apply(opaque[..., :3]), rgb) == 0  # a strided RGB view of RGBA memory
    # Into a given array, packed or not.
    out = numpy.full_like(rgba, -7.0)
    assert grade.apply(rgba, out=out) is out and same_bits(out, expected) == 0
    strided_out = numpy.zeros((24, 80, 4), numpy.float32)[:, 1::2]
    grade.apply(rgba, out=strided_out)
    assert same_bits(strided_out, expected) == 0


@pytest.mark.parametrize("background,options,message", [
    (numpy.zeros((4, 4, 4)), {}, "background holds float64, not float32; convert it with array.astype"),
    (numpy.zeros((4, 4), numpy.float32), {}, r"background has shape \(4, 4\), not \(height, width, 3 or 4\)"),
    (numpy.zeros((4, 4, 2), numpy.float32), {}, r"shape \(4, 4, 2\)"),
    (numpy.zeros((0, 4, 4), numpy.float32), {}, r"shape \(0, 4, 4\)"),
    ([[[0.0, 0.0, 0.0]]], {}, "background is a list, not a numpy array"),
    (numpy.zeros((4, 4, 4), numpy.float32), {"alpha": "associated"}, 'alpha="associated" is not an alpha mode'),
    (numpy.zeros((4, 4, 4), numpy.float32), {"threads": 0}, '--threads "0" is not a thread count'),
    (numpy.zeros((4, 4, 4), numpy.float32), {"out": numpy.zeros((4, 4, 3), numpy.float32)},
     r"out has shape \(4, 4, 3\), the background \(4, 4, 4\)"),
    (numpy.zeros((4, 4, 4), numpy.float32), {"foreground": numpy.zeros((4, 4, 4), numpy.int32)},
     "foreground holds int32"),
])
def test_bad_pictures_are_value_errors(background, options, message):
    with pytest.raises(ValueError, match=message):
        huewright.Grade().apply(background, **options)


def test_read_only_out_and_too_large_pictures():
    picture = numpy.zeros((2, 2, 4), numpy.float32)
    out = numpy.zeros_like(picture)
    out.flags.writeable = False
    with pytest.raises(ValueError, match="out is read-only"):
        huewright.Grade().apply(picture, out=out)
    too_wide = numpy.broadcast_to(numpy.zeros(4, numpy.float32), (1, 40000, 4))
    with pytest.raises(OSError, match=r"the background is too large \(40000x1\)"):
        huewright.Grade().apply(too_wide)


@pytest.mark.parametrize("kind,options,tool_options", [
    ("ranges", {}, []),
    ("split", {"split": 0.3}, ["--split", "0.3"]),
    ("difference", {"difference_scale": 8}, ["--difference-scale", "8"]),
])
def test_views_give_the_tools_views(tmp_path, random_pixels, kind, options, tool_options):
    background = random_pixels(16, 24, seed=5)
    write_picture(tmp_path / "bg.tif", background, **{"oiio:UnassociatedAlpha": 1})
    run_tool("render", "--quiet", "--background", str(tmp_path / "bg.tif"), "--preset", "demo", "--depth", "float",
             "--view", kind, *tool_options, "-o", str(tmp_path / "view.tif"))
    viewed = huewright.Grade(preset="demo").view(kind, background, **options)
    assert same_bits(viewed, read_picture(tmp_path / "view.tif", unassociated=True)) == 0
    with pytest.raises(ValueError, match="--view"):
        huewright.Grade().view("sideways", background)


def test_eval_gives_the_tools_answers(random_pixels):
    samples = random_pixels(1, 40000, seed=6)[0]  # more than one of the tool's blocks of samples
    samples[:3] = [[numpy.inf, 0.5, 0.2, 1], [-numpy.inf, 1e30, 0, 0.5], [numpy.nan, 0.5, 0.5, 1]]
    foreground, foreground_b = samples[::-1].copy(), numpy.roll(samples, 7, axis=0)
    params = dict(FOREGROUND_GRADE, blueSource="FG B")
    lines = "".join(" ".join(f"{v:.9g}" for v in numpy.concatenate(row)) + "\n"
                    for row in zip(samples, foreground, foreground_b))
    answers = run_tool("eval", *set_args(params), input_text=lines).stdout.split()
    expected = numpy.array([float(v) for v in answers], numpy.float32).reshape(-1, 4)
    grade = huewright.Grade(**params)
    assert same_bits(grade.eval(samples, foreground, foreground_b), expected) == 0
    # Lists and RGB rows: alpha 1.
    assert same_bits(huewright.Grade(globalOperation="Screen").eval([[0.5, 0.5, 0.5]], [[0.5, 0.5, 0.5, 1]]),
                     [[0.75, 0.75, 0.75, 1]]) == 0
    with pytest.raises(ValueError, match=r"colours has shape \(3,\), not \(N, 3 or 4\)"):
        grade.eval([1, 2, 3])
    with pytest.raises(ValueError, match="foreground has 2 colours, colours 1"):
        grade.eval([[0, 0, 0]], [[0, 0, 0], [1, 1, 1]])


@pytest.mark.parametrize("options,tool_options", [
    ({"size": 9}, ["--size", "9"]),
    ({"size": 5, "domain": (-0.1, 4), "shaper": "log", "format": "clf"},
     ["--size", "5", "--domain", "-0.1,4", "--shaper", "log", "--format", "clf"]),
])
def test_lut_writes_the_tools_file(tmp_path, options, tool_options):
    run_tool("lut", "--quiet", "--preset", "demo", *tool_options, "-o", str(tmp_path / "tool.lut"))
    huewright.Grade(preset="demo").lut(tmp_path / "grade.lut", **options)
    # The files differ only in the note naming the command that made them.
    notes = ("#", "<Description>made by")
    strip = lambda path: [l for l in path.read_text().splitlines() if not l.strip().startswith(notes)]
    assert strip(tmp_path / "grade.lut") == strip(tmp_path / "tool.lut")
    with pytest.raises(ValueError, match='--size "200" is not a lattice size'):
        huewright.Grade().lut(tmp_path / "x.cube", size=200)


def test_two_threads_grade_with_two_grades_at_once(random_pixels):
    picture = random_pixels(270, 480, seed=7)
    grades = [huewright.Grade(**EVERY_STAGE), huewright.Grade(preset="demo", globalOperation="Screen")]
    expected = [grade.apply(picture, picture[::-1], threads=1) for grade in grades]
    failures = []

    def work(index):
        for _ in range(6):
            grades[index]["blend"] = 0.9 if index == 0 else 1.0  # edits wait while the grade shades
            if same_bits(grades[index].apply(picture, picture[::-1], threads=3), expected[index]) != 0:
                failures.append(index)

    threads = [threading.Thread(target=work, args=(i,)) for i in (0, 1, 0, 1)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert not failures
    assert same_bits(expected[0], expected[1]) > 0  # the two grades differ, so a mix-up would show


def test_pictures_stand_in_for_the_grades_sub_maps_for_one_call_only(tmp_path, random_pixels):
    files = {name: tmp_path / f"{name}.tif" for name in ("bg", "fg", "out", "again")}
    background, foreground = random_pixels(12, 16, seed=9), random_pixels(12, 16, seed=10)
    write_picture(files["bg"], background, **{"oiio:UnassociatedAlpha": 1})
    write_picture(files["fg"], foreground, **{"oiio:UnassociatedAlpha": 1})
    scene = tmp_path / "fg.hws"
    run_tool("render", "--quiet", "--foreground", str(files["fg"]), *set_args(FOREGROUND_GRADE),
             "--save-scene", str(scene), "-o", str(tmp_path / "chart.tif"))
    run_tool("render", "--quiet", "--scene", str(scene), "--background", str(files["bg"]), "--depth", "float",
             "-o", str(files["out"]))
    expected = read_picture(files["out"], unassociated=True)
    grade = huewright.Grade(scene=scene)
    assert same_bits(grade.apply(background), expected) == 0  # the scene's foreground, the array's background
    other = grade.apply(background, numpy.zeros_like(foreground))
    assert same_bits(other, expected) > 0
    assert same_bits(grade.apply(background), expected) == 0  # the scene's foreground is back
    grade.save_scene(tmp_path / "again.hws")
    run_tool("render", "--quiet", "--scene", str(tmp_path / "again.hws"), "--background", str(files["bg"]),
             "--depth", "float", "-o", str(files["again"]))
    assert same_bits(read_picture(files["again"], unassociated=True), expected) == 0
