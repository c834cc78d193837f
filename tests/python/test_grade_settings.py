"""Settings through the module: the tool's order and rules, listings, grade files and errors."""

import os
import subprocess
import sys

import numpy
import pytest

import huewright
from conftest import run_tool, set_args


def tool_values(*args):
    """internal name -> value text, from `huewright params`."""
    lines = run_tool("params", *args).stdout.splitlines()
    header = lines[0]
    start, end = header.index("value"), header.index("default")
    values = {}
    for line in lines[1:]:
        if line.startswith("    items:") or line.startswith("("):
            continue
        values[line.split()[1]] = line[start:end].strip()
    return values


SETUPS = [
    # (constructor arguments, the tool's arguments); every edit is the panel's, so the tints follow their colours.
    (dict(), []),
    (dict(preset="demo"), ["--preset", "demo"]),
    (dict(preset="demo", midTint=(1.0, 0.5, 0.25), globalOperation="Screen", map2Enabled=False),
     ["--preset", "demo", "--set", "midTint=1.0,0.5,0.25", "--set", "globalOperation=Screen",
      "--set", "map2Enabled=false"]),
    (dict(lowTintValue=0.3, lowTintStrength=0.7, time=160), ["--set", "lowTintValue=0.3", "--set",
                                                               "lowTintStrength=0.7", "--time", "160"]),
]


@pytest.mark.parametrize("kwargs,args", SETUPS)
def test_params_list_what_the_tool_lists(kwargs, args):
    grade = huewright.Grade(**kwargs)
    rows = grade.params()
    assert len(rows) == 50 and len(grade) == 50
    assert {row["name"]: row["value"] for row in rows} == tool_values(*args)
    gamma = next(row for row in rows if row["name"] == "inputGamma")
    assert (gamma["type"], gamma["default"], gamma["range"]) == ("float", "1", "0.01 to 32")


def test_values_read_back_typed_and_edits_couple_the_tints():
    grade = huewright.Grade()
    operations = next(row["items"] for row in grade.params() if row["name"] == "globalOperation")
    cases = [("inputGamma", 0.8, pytest.approx(0.8)), ("globalOperation", "Screen", "Screen"),
             ("globalOperation", 2, operations[2]), ("map1Enabled", False, False),
             ("color1", (0.25, 0.5, 1.0), (0.25, 0.5, 1.0)), ("color1", numpy.float32([1, 0, 0]), (1.0, 0.0, 0.0))]
    for name, value, expected in cases:
        grade[name] = value
        assert grade[name] == expected, name
    grade["highlightTint"] = (1.0, 1.0, 0.0)  # a pure yellow pick: hue 1/6, full saturation
    assert grade["highlightTintValue"] == pytest.approx(1 / 6, abs=1e-6)
    assert grade["highlightTintStrength"] == pytest.approx(1.0)
    grade["highlightTintStrength"] = 0.0  # the swatch follows the numbers: no saturation left
    r, g, b = grade["highlightTint"]
    assert r == g == b


def test_update_checks_everything_before_it_writes():
    grade = huewright.Grade(inputGamma=0.5)
    with pytest.raises(ValueError, match='unknown parameter "inputGama"; did you mean inputGamma'):
        grade.update({"outputLow": 0.1}, inputGama=2)
    with pytest.raises(ValueError, match="inputHigh=40.0: out of range 0 to 1"):
        grade.update(inputGamma=2, inputHigh=40.0)
    assert grade["inputGamma"] == 0.5 and grade["outputLow"] == 0.0
    grade.update({"outputLow": 0.1}, inputGamma=2)
    assert (grade["outputLow"], grade["inputGamma"]) == (pytest.approx(0.1), 2.0)


@pytest.mark.parametrize("name,value,message", [
    ("nope", 1, 'unknown parameter "nope"'),
    ("inputGamma", "fast", 'inputGamma=fast: not a number'),
    ("inputGamma", float("nan"), "not a finite number"),
    ("globalOperation", "Sideways", "globalOperation"),
    ("lowTint", (1, 2), "the value for lowTint is a tuple"),
    ("lowTint", object(), "the value for lowTint is a object"),
    ("map1Enabled", "maybe", "not a bool"),
])
def test_bad_names_and_values_are_value_errors(name, value, message):
    grade = huewright.Grade()
    with pytest.raises(ValueError, match=message):
        grade[name] = value
    with pytest.raises(ValueError, match=message):
        huewright.Grade(**{name: value})


def test_grade_files_go_both_ways_with_the_tool(tmp_path):
    grade = huewright.Grade(preset="demo", globalOperation="Multiply", inputGamma=0.9)
    path = tmp_path / "shot.grade"
    grade.save_settings(path)
    text = path.read_text()
    assert text == grade.settings_text() and "globalOperation=Multiply\n" in text
    assert tool_values("--settings", str(path)) == {row["name"]: row["value"] for row in grade.params()}
    tool_file = tmp_path / "tool.grade"
    run_tool("params", "--preset", "demo", "--set", "globalOperation=Multiply", "--set", "inputGamma=0.9",
             "--write-settings", str(tool_file))
    assert tool_file.read_text() == text
    assert huewright.Grade(settings=path).params() == grade.params()
    assert huewright.Grade(settings=[str(path)], inputGamma=0.5)["inputGamma"] == 0.5  # params after files
    assert huewright.Grade.from_settings_text(text).settings_text() == text


def test_bad_grade_texts_and_missing_files():
    with pytest.raises(ValueError, match=r'grade file "settings text" line 2: "saturation 2" is not NAME=VALUE'):
        huewright.Grade.from_settings_text("# a grade\nsaturation 2\n")
    with pytest.raises(ValueError, match=r'grade file "settings text" line 1: inputGamma=-1: out of range 0.01 to 32' ):
        huewright.Grade.from_settings_text("inputGamma=-1\n")
    with pytest.raises(OSError, match=r'cannot read grade file "/nonexistent.grade": no such readable file'):
        huewright.Grade(settings="/nonexistent.grade")
    with pytest.raises(OSError, match=r'cannot read scene "/nonexistent.hws"'):
        huewright.Grade(scene="/nonexistent.hws")
    with pytest.raises(ValueError, match='unknown preset "nope"'):
        huewright.Grade(preset="nope")
    with pytest.raises(OSError, match=r'cannot write into folder "/nonexistent-folder"'):
        huewright.Grade().save_settings("/nonexistent-folder/x.grade")


def test_a_module_that_cannot_be_found(tmp_path):
    with pytest.raises(OSError, match=r'cannot load the plug-in module "/nonexistent/huewright.dlt".*not found'):
        huewright.Grade(module="/nonexistent/huewright.dlt")
    not_a_module = tmp_path / "huewright.dlt"
    not_a_module.write_text("not a library")
    with pytest.raises(OSError, match="is not a loadable plug-in module"):
        huewright.Grade(module=not_a_module)
    # From the environment, as the tool takes it: the import works, the first grade says what is missing.
    script = "import huewright\ntry:\n huewright.Grade()\nexcept OSError as e:\n print(e)\n"
    env = dict(os.environ, HUEWRIGHT_MODULE=str(tmp_path / "missing.dlt"))
    result = subprocess.run([sys.executable, "-c", script], env=env, capture_output=True, text=True, check=True)
    assert "missing.dlt" in result.stdout and "not found" in result.stdout
    assert huewright.Grade()["inputGamma"] == 1.0  # a failed load leaves the loaded module usable


def test_the_module_documents_itself():
    assert "Grade.apply" in huewright.__doc__
    assert "background" in huewright.Grade.apply.__doc__ and "premultiplied" in huewright.Grade.apply.__doc__
    assert "demo" in huewright.presets()
    stub = os.path.join(os.path.dirname(huewright.__file__), "huewright.pyi")
    assert "def apply(self, background" in open(stub).read()
