// The huewright Python module: Grade over the tool's session code, numpy arrays in and out, the tool's error
// texts as Python exceptions.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>
#include <vector>

#include "python/grade.h"
#include "tools/session/map_setup.h"
#include "tools/common/shading_pool.h"
#include "tools/grade/presets.h"
#include "tools/common/tool_error.h"

namespace py = pybind11;

namespace {

// Joins both halves into the one-line form of the tool's messages: what went wrong; how to fix it.
// It returns the exception, so the caller has to write the throw.
py::value_error BadArgument(const std::string& whatWentWrong, const std::string& howToFix) {
  return py::value_error(whatWentWrong + "; " + howToFix);
}

// Goes through os.fspath, so a str and a pathlib.Path both work, and an object that is no path
// raises Python's own TypeError.
std::string PathText(const py::handle& path) {
  return py::str(py::module_::import("os").attr("fspath")(path)).cast<std::string>();
}

// One path or name, or an iterable of them, as a list (None: empty).
std::vector<std::string> TextList(const py::object& given, bool paths) {
  std::vector<std::string> texts;
  if (given.is_none()) return texts;
  // A str is itself iterable and has to be caught first, or the preset name "demo" would become
  // the four names d, e, m and o. Path objects are recognised by their __fspath__ method.
  const bool single = py::isinstance<py::str>(given) || py::hasattr(given, "__fspath__");
  auto text = [&](const py::handle& item) { return paths ? PathText(item) : py::str(item).cast<std::string>(); };
  if (single) {
    texts.push_back(text(given));
  } else {
    for (const py::handle item : given) texts.push_back(text(item));
  }
  return texts;
}

// Takes a new reference to a borrowed handle, for the pybind11 converting constructors, which want
// an object and not a bare handle.
py::object Own(const py::handle& value) { return py::reinterpret_borrow<py::object>(value); }

// Converts to a Python float and takes its repr, the shortest text that reads back as the same
// double, so no precision is lost on the way to the tool's parsers. An int gains a decimal point:
// 1 becomes 1.0.
std::string NumberText(const py::handle& value) {
  return py::repr(py::float_(Own(value))).cast<std::string>();
}

// A Python value in the text --set takes for it, so every value goes through the tool's own checks.
std::string ValueText(const std::string& name, const py::handle& value) {
  // Text passes through unchanged, which is how a list item's name such as "Screen" gets in.
  if (py::isinstance<py::str>(value)) return value.cast<std::string>();
  // Tested before the whole-number branch because Python's bool is a kind of int and True would
  // otherwise become 1. The name test also admits a type called bool_ that does not derive from
  // Python's bool.
  if (py::isinstance<py::bool_>(value) || py::str(py::type::of(value).attr("__name__")).cast<std::string>() == "bool_") {
    return py::bool_(Own(value)) ? "true" : "false";
  }
  // A value with a length is taken as a colour. Three items are converted one by one through this
  // same function and joined with commas, so (0.5, 0.7, 1) becomes 0.5,0.7,1.
  if (py::hasattr(value, "__len__")) {
    py::list items(Own(value));
    if (items.size() == 3) {
      std::string text;
      for (std::size_t i = 0; i < 3; ++i) text += (i ? "," : "") + ValueText(name, items[i]);
      return text;
    }
  } else if (PyIndex_Check(value.ptr())) {
    // Whole numbers keep their integer form, 3 and not 3.0. This branch has to come before the one
    // for floats, since integers have __float__ too.
    return py::str(py::int_(Own(value))).cast<std::string>();
  } else if (py::hasattr(value, "__float__")) {
    return NumberText(value);
  }
  // Reached by types that fit no branch, and also by a sequence whose length is not three, such as
  // (1, 2).
  throw BadArgument("the value for " + name + " is a " + py::str(py::type::of(value).attr("__name__")).cast<std::string>(),
                    "give a number, True or False, a list item's text or index, or a colour (r, g, b)");
}

// Gives name and text pairs in the dict's own order, which is insertion order. The argument must
// really be a dict, because reinterpret_borrow does not check the type. Only the form of a value
// is dealt with here; whether the name exists or the value is in range is left to whoever receives
// the pairs.
std::vector<ParameterAssignment> Assignments(const py::handle& mapping) {
  std::vector<ParameterAssignment> assignments;
  for (const auto item : py::reinterpret_borrow<py::dict>(mapping)) {
    const std::string name = py::str(item.first).cast<std::string>();
    assignments.push_back({name, ValueText(name, item.second)});
  }
  return assignments;
}

py::object ToPython(const ParameterValue& value) {
  // The return type is spelled out because std::visit needs the same one for each alternative,
  // while the branches yield a tuple and a plain object. The vector alternative is a colour and
  // must hold at least three numbers.
  return std::visit([](const auto& v) -> py::object {
    using T = std::decay_t<decltype(v)>;
    if constexpr (std::is_same_v<T, std::vector<double>>) return py::make_tuple(v[0], v[1], v[2]);
    else return py::cast(v);
  }, value);
}

// None stands for the count AvailableCores reports. Anything else must be a whole number and goes
// as text to the parser of the tool's threads option, so the limits on a count are that parser's.
// A float such as 4.0 is refused here, as it has no __index__.
int ThreadCount(const py::object& threads) {
  if (threads.is_none()) return AvailableCores();
  if (!PyIndex_Check(threads.ptr())) throw BadArgument("threads is not a whole number", "give threads=None (all cores) or a count, e.g. threads=4");
  return ParseThreadsOption(py::str(py::int_(threads)).cast<std::string>());
}

// The comparison is exact, so "Straight" with a capital is refused.
AlphaMode ParseAlpha(const std::string& alpha) {
  if (alpha == "straight") return AlphaMode::straight;
  if (alpha == "premultiplied") return AlphaMode::premultiplied;
  throw BadArgument("alpha=\"" + alpha + "\" is not an alpha mode", "give alpha=\"straight\" or alpha=\"premultiplied\"");
}

// There are two ways in. With convert, numpy.asarray makes float32 data of what it is given, lists
// included, and copies only where it must. Without it, the caller's own array is demanded and used
// in place: a wrong type or dtype is an error and not a hidden copy, which for out would leave the
// caller's array unwritten.
py::array FloatArray(const py::handle& given, const char* role, bool convert) {
  if (convert) return py::array_t<float>::ensure(py::module_::import("numpy").attr("asarray")(given, "float32"));
  if (!py::isinstance<py::array>(given)) {
    throw BadArgument(std::string(role) + " is a " + py::str(py::type::of(given).attr("__name__")).cast<std::string>() +
                          ", not a numpy array",
                      "give a float32 array of shape (height, width, 3 or 4), e.g. numpy.asarray(pixels, numpy.float32)");
  }
  py::array array = py::reinterpret_borrow<py::array>(given);
  // Compared by identity, which also turns away byte-swapped float32 data; PictureOf passes on the
  // raw address, with no step that would reorder the bytes.
  if (!array.dtype().is(py::dtype::of<float>())) {
    throw BadArgument(std::string(role) + " holds " + py::str(array.dtype()).cast<std::string>() + ", not float32",
                      "convert it with array.astype(numpy.float32)");
  }
  return array;
}

// Writes a shape as Python prints a tuple, including the trailing comma for a single axis: (5,) or
// (1080, 1920, 4).
std::string ShapeText(const py::array& array) {
  std::string text = "(";
  for (py::ssize_t i = 0; i < array.ndim(); ++i) text += (i ? ", " : "") + std::to_string(array.shape(i));
  return text + (array.ndim() == 1 ? ",)" : ")");
}

// Describes the array's memory without copying it: its address and numpy's strides, which count
// bytes and can be negative or leave gaps, as in flipped or sliced views. The picture holds no
// reference, so the array has to outlive it.
StridedPicture PictureOf(const py::array& array, const char* role) {
  // The number of axes is tested first, because asking for shape(2) of a flat array would throw
  // pybind11's own index error in place of this message.
  if (array.ndim() != 3 || (array.shape(2) != 3 && array.shape(2) != 4) || array.shape(0) < 1 || array.shape(1) < 1) {
    throw BadArgument(std::string(role) + " has shape " + ShapeText(array) + ", not (height, width, 3 or 4)",
                      "give an RGB or RGBA picture as a (height, width, channels) array");
  }
  StridedPicture picture;
  picture.data = static_cast<const char*>(array.data());
  // numpy's sizes can be wider than int. Limiting them to 2 to the power 30 before the cast keeps
  // the result within int's range.
  picture.height = static_cast<int>(std::min<py::ssize_t>(array.shape(0), 1 << 30));
  picture.width = static_cast<int>(std::min<py::ssize_t>(array.shape(1), 1 << 30));
  picture.channels = static_cast<int>(array.shape(2));
  picture.rowStride = array.strides(0);
  picture.pixelStride = array.strides(1);
  picture.channelStride = array.strides(2);
  return picture;
}

// N colours as a one-row picture.
StridedPicture ColorsOf(const py::array& array, const char* role) {
  // Unlike PictureOf, this accepts zero rows: an array of shape (0, 3) gives a picture of width 0.
  if (array.ndim() != 2 || (array.shape(1) != 3 && array.shape(1) != 4)) {
    throw BadArgument(std::string(role) + " has shape " + ShapeText(array) + ", not (N, 3 or 4)",
                      "give one colour a row, r g b or r g b a");
  }
  StridedPicture picture;
  picture.data = static_cast<const char*>(array.data());
  picture.height = 1;
  picture.width = static_cast<int>(array.shape(0));
  picture.channels = static_cast<int>(array.shape(1));
  // There is no second row to step to. The array's first axis becomes the width, so its stride
  // leads from colour to colour: for packed float32 data of shape (N, 3), pixelStride is 12 bytes
  // and channelStride 4.
  picture.rowStride = 0;
  picture.pixelStride = array.strides(0);
  picture.channelStride = array.strides(1);
  return picture;
}

// Gives the array the result is written into: a new one of the background's shape, or the caller's
// out once dtype, shape and writability have passed. That same object is handed back, not a copy,
// so apply(..., out=a) returns a.
py::array OutputFor(const py::object& out, const py::array& background) {
  if (out.is_none()) {
    return py::array_t<float>({background.shape(0), background.shape(1), background.shape(2)});
  }
  py::array array = FloatArray(out, "out", false);
  if (array.ndim() != 3 || array.shape(0) != background.shape(0) || array.shape(1) != background.shape(1) ||
      array.shape(2) != background.shape(2)) {
    throw BadArgument("out has shape " + ShapeText(array) + ", the background " + ShapeText(background),
                      "give out an array of the background's shape");
  }
  // Tested here so that the message names out; mutable_data would otherwise throw a general error
  // of its own later.
  if (!array.writeable()) throw BadArgument("out is read-only", "give a writable array, or leave out= out");
  return array;
}

// Only options that were given receive a text. For None the field keeps its initial state, and
// ParseRenderView decides what that means.
RenderViewSettings ViewSettings(const std::string& kind, const py::object& split, const py::object& differenceScale) {
  RenderViewOptions options;
  options.viewText = kind;
  if (!split.is_none()) options.splitText = NumberText(split);
  if (!differenceScale.is_none()) options.differenceScaleText = NumberText(differenceScale);
  return ParseRenderView(options);
}

// The common path of apply and view. All the work on Python objects comes first, with the
// interpreter lock held: parsing the options, checking the arrays, making the output. The lock is
// released only for the shading. An argument refused by these checks therefore throws before any
// pixel of out has been written.
py::array Shade(Grade& grade, const py::object& background, const py::object& foreground,
                const py::object& foregroundB, const std::string& alpha, const py::object& out,
                const py::object& threads, const RenderViewSettings& view) {
  const AlphaMode mode = ParseAlpha(alpha);
  const int threadCount = ThreadCount(threads);
  const py::array bg = FloatArray(background, "background", false);
  const StridedPicture bgPicture = PictureOf(bg, "background");
  py::array fg, fgB;
  StridedPicture fgPicture, fgBPicture;
  // The size is not compared with the background's: a 512 by 512 foreground may go with a 1920 by
  // 1080 background, because foregrounds are sampled over the background's size.
  if (!foreground.is_none()) fgPicture = PictureOf(fg = FloatArray(foreground, "foreground", false), "foreground");
  if (!foregroundB.is_none()) {
    fgBPicture = PictureOf(fgB = FloatArray(foregroundB, "foreground_b", false), "foreground_b");
  }
  py::array result = OutputFor(out, bg);
  StridedOutput output;
  output.data = static_cast<char*>(result.mutable_data());
  // The size can be taken from the background because OutputFor guarantees the same shape. The
  // strides must be the result's own, since out may be a slice of a larger array and laid out
  // differently.
  output.height = bgPicture.height;
  output.width = bgPicture.width;
  output.channels = bgPicture.channels;
  output.rowStride = result.strides(0);
  output.pixelStride = result.strides(1);
  output.channelStride = result.strides(2);
  {
    // Other Python threads may run from here to the end of the block, so no Python object may be
    // created, changed or released inside it. The is_none calls below only compare a pointer. The
    // destructor takes the lock back, also when Shade throws.
    py::gil_scoped_release release;
    grade.Shade(bgPicture, foreground.is_none() ? nullptr : &fgPicture, foregroundB.is_none() ? nullptr : &fgBPicture,
                mode, output, threadCount, view);
  }
  return result;
}

// Treats each list of colours as a picture one row high. Input is converted to float32 where Shade
// would refuse it, and the answer is a new (N, 4) array whether three or four channels came in.
py::array Evaluate(Grade& grade, const py::object& background, const py::object& foreground,
                   const py::object& foregroundB, const py::object& threads) {
  const int threadCount = ThreadCount(threads);
  const py::array bg = FloatArray(background, "colours", true);
  const StridedPicture bgColors = ColorsOf(bg, "colours");
  // Conversion may create arrays that nothing else refers to. Holding them here keeps alive the
  // memory that the pictures point into until the evaluation is over.
  py::array fg, fgB;
  StridedPicture fgColors, fgBColors;
  // Fills the array and its picture through the references. For None both stay as they are, and a
  // null pointer is passed on below instead of the picture.
  auto other = [&](const py::object& given, py::array& array, StridedPicture& colors, const char* role) {
    if (given.is_none()) return;
    array = FloatArray(given, role, true);
    colors = ColorsOf(array, role);
    // Colours are paired by position, and a single foreground is not spread over the rest: one
    // foreground for five background colours is an error.
    if (colors.width != bgColors.width) {
      throw BadArgument(std::string(role) + " has " + std::to_string(colors.width) + " colours, colours " +
                            std::to_string(bgColors.width),
                        "give as many foreground colours as background colours");
    }
  };
  other(foreground, fg, fgColors, "foreground");
  other(foregroundB, fgB, fgBColors, "foreground_b");
  py::array_t<float> result({static_cast<py::ssize_t>(bgColors.width), py::ssize_t{4}});
  // Fetched while the lock is still held, so that the block below works with a raw pointer alone.
  float* out = result.mutable_data();
  {
    py::gil_scoped_release release;
    grade.Evaluate(bgColors, foreground.is_none() ? nullptr : &fgColors,
                   foregroundB.is_none() ? nullptr : &fgBColors, out, threadCount);
  }
  return result;
}

// Gathers the constructor's arguments into the tool's setup options and builds the Grade from
// them. Each Python object is turned into plain text before the lock is released, because the
// construction itself runs without it.
std::unique_ptr<Grade> MakeGrade(const py::object& settings, const py::object& scene, const py::object& preset,
                                 int time, const py::object& module, const py::kwargs& params) {
  MapSetupOptions setup;
  setup.modulePath = module.is_none() ? GradeModulePath() : PathText(module);
  if (!scene.is_none()) setup.scenePath = PathText(scene);
  // Presets are plain names and settings are paths; the flag decides whether each item goes
  // through os.fspath.
  setup.presets = TextList(preset, false);
  setup.settingsPaths = TextList(settings, true);
  setup.timeText = std::to_string(time);
  // Keyword arguments become the NAME=VALUE texts that the tool's --set option takes, in the order
  // of the call: lowTint=(0.5, 0.7, 1) is passed as lowTint=0.5,0.7,1.
  for (const ParameterAssignment& assignment : Assignments(params)) {
    setup.sets.push_back(assignment.name + "=" + assignment.value);
  }
  // The lock is back by the time the function has returned, before pybind11 wraps the new pointer
  // in a Python object.
  py::gil_scoped_release release;
  return std::make_unique<Grade>(setup);
}

const char* const kModuleDoc = R"(Huewright's colour-correction map for scripts and numpy.

A Grade is one map of the plug-in module huewright.dlt, loaded through the host stand-in as the huewright tool
loads it: parameters by internal name (huewright params lists them), each assignment made as the user's edit in
the map's panel (a tint colour sets that tint's value and strength), grade files, presets and scenes as the tool
reads them. Grade.apply shades float32 numpy pictures on all cores with the interpreter lock released, to the bit
the pixels `huewright render` gives for the same picture and grade.

    import numpy, huewright
    grade = huewright.Grade(preset="demo", inputGamma=0.8)
    grade["lowTintStrength"] = 0.4
    graded = grade.apply(numpy.zeros((1080, 1920, 4), numpy.float32))

Errors raise ValueError (bad shapes, dtypes, parameter names and values) or OSError (files, the plug-in module),
with the tool's one-line texts: what went wrong; how to fix it.)";

}  // namespace

// The name given here must match the extension's file name, because Python's import looks for an
// initialisation function called PyInit_huewright.
PYBIND11_MODULE(huewright, m) {
  m.doc() = kModuleDoc;
  // Called when a bound function throws. It catches nothing but ToolError; any other exception
  // leaves the lambda and pybind11 offers it to the translators registered earlier, which is how
  // the value_error from BadArgument still arrives as a ValueError.
  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      if (thrown) std::rethrow_exception(thrown);
    } catch (const ToolError& error) {
      // A usage status means that the caller's input was wrong. Each other status becomes an
      // OSError, whatever its cause.
      if (error.Status() == ExitStatus::usage) PyErr_SetString(PyExc_ValueError, error.what());
      else PyErr_SetString(PyExc_OSError, error.what());
    }
  });

  m.def("module_path", &GradeModulePath,
        "The plug-in module a Grade loads when none is named: $HUEWRIGHT_MODULE, else huewright.dlt beside this "
        "module, else in the bin folder of the tree it is installed in.");
  // The dict is built anew on each call, so a script may change it without affecting the presets.
  m.def("presets", [] {
    py::dict presets;
    for (const GradePreset& preset : GradePresets()) presets[preset.name] = preset.description;
    return presets;
  }, "The named grades for Grade(preset=...): name -> description.");

  // pybind11 holds an instance in a std::unique_ptr by default, which is why MakeGrade and
  // from_settings_text can hand over theirs directly. The Python object then owns the Grade.
  py::class_<Grade>(m, "Grade", R"(One Huewright map and its settings.

Grade(settings=None, scene=None, preset=None, time=0, *, module=None, **params)

settings: a grade file (NAME=VALUE lines, as `huewright params --write-settings` writes), or a list of them.
scene: a scene file (`huewright render --save-scene`) to start from, with its sub-maps.
preset: a preset's name (huewright.presets()) or a list of names.
time: host ticks (4800 a second) at which settings are read and made.
module: the plug-in module file (default: huewright.module_path()).
params: parameters by internal name, e.g. inputGamma=0.8, globalOperation="Screen", lowTint=(0.5, 0.7, 1).

They apply in the tool's order: scene, presets, grade files, then params.)")
      .def(py::init(&MakeGrade), py::arg("settings") = py::none(), py::arg("scene") = py::none(),
           py::arg("preset") = py::none(), py::arg("time") = 0, py::kw_only(), py::arg("module") = py::none())
      .def_static(
          "from_settings_text",
          [](const std::string& text, int time, const py::object& module) {
            // Starts from a grade without scene, presets, grade files or parameters, then applies
            // the text to it. MakeGrade has taken the lock back when it returns, hence the second
            // release.
            auto grade = MakeGrade(py::none(), py::none(), py::none(), time, module, py::kwargs());
            // Declared after grade, so if the text is refused the lock is taken back first and the
            // unfinished grade is destroyed after that.
            py::gil_scoped_release release;
            grade->ApplySettingsText(text, "settings text");
            return grade;
          },
          py::arg("text"), py::arg("time") = 0, py::kw_only(), py::arg("module") = py::none(),
          "A grade from the text of a grade file (NAME=VALUE lines, '#' comments), as --settings reads it.")
      .def("__getitem__", [](const Grade& grade, const std::string& name) { return ToPython(grade.Value(name)); },
           py::arg("name"),
           "The parameter's value: a float, int, bool, a list item's text, or a colour as (r, g, b).")
      .def("__setitem__",
           [](Grade& grade, const std::string& name, const py::object& value) {
             // A list of one, so a single edit goes through the same Assign call as update.
             // ValueText needs Python and has to run before the lock is released.
             std::vector<ParameterAssignment> assignments{{name, ValueText(name, value)}};
             py::gil_scoped_release release;
             grade.Assign(assignments);
           },
           py::arg("name"), py::arg("value"), "Sets a parameter by internal name, as the user's edit in the panel.")
      .def("__contains__", [](const Grade& grade, const std::string& name) {
             // Names are compared exactly, so "inputgamma" does not find inputGamma.
             for (const std::string& known : grade.Names()) if (known == name) return true;
             return false;
           })
      .def("__iter__", [](const Grade& grade) { return py::iter(py::cast(grade.Names())); })
      .def("__len__", [](const Grade& grade) { return grade.Names().size(); })
      .def("keys", &Grade::Names, "The internal names of the parameters, in block order.")
      .def(
          "update",
          [](Grade& grade, const py::object& mapping, const py::kwargs& params) {
            py::dict all;
            if (!mapping.is_none()) all = py::dict(mapping);
            // Keywords are laid over the mapping and win where both name a parameter:
            // update({"blend": 0.2}, blend=0.5) assigns blend once, as 0.5, in the place it has in
            // the mapping.
            for (const auto item : params) all[item.first] = item.second;
            // All values are turned into text before the first one is assigned, so a value of an
            // unusable type leaves the grade unchanged.
            const std::vector<ParameterAssignment> assignments = Assignments(all);
            py::gil_scoped_release release;
            grade.Assign(assignments);
          },
          py::arg("mapping") = py::none(),
          "Sets several parameters: every name and value is checked first, then each is set in order.")
      .def(
          "params",
          [](const Grade& grade) {
            // Runs with the lock held throughout, as each step creates Python objects. The list
            // and its dicts are new on each call, and changing them does not change the grade.
            py::list rows;
            for (const ParameterRow& row : grade.Parameters()) {
              py::dict entry;
              entry["id"] = row.id;
              entry["name"] = row.name;
              entry["display_name"] = row.displayName;
              entry["type"] = row.type;
              entry["animatable"] = row.animatable;
              entry["value"] = row.value;
              entry["default"] = row.defaultValue;
              entry["range"] = row.range;
              entry["items"] = row.items;
              rows.append(entry);
            }
            return rows;
          },
          "The parameters as `huewright params` lists them: a dict each with id, name, display_name, type, "
          "animatable, and value, default and range as the tool's texts (items: a list's item texts).")
      .def("panel_layout",
           [](const Grade& grade) { return py::module_::import("json").attr("loads")(grade.PanelLayout()); },
           "The map's panel as its dialog template lays it out: a dict with the title, size and items (each with "
           "its kind, text, place in pixels and, for a control, the parameter it is bound to).")
      .def_property_readonly("time", &Grade::Time, "The host time (ticks) the grade is read and set at.")
      .def("settings_text", &Grade::SettingsText, py::call_guard<py::gil_scoped_release>(),
           "The settings that differ from a new map's, as a grade file's text.")
      .def("save_settings", [](const Grade& grade, const py::object& path) {
             // The path is turned into text first because os.fspath needs the interpreter; the
             // file is then written without the lock. The scene is saved in the same order below.
             const std::string file = PathText(path);
             py::gil_scoped_release release;
             grade.SaveSettings(file);
           }, py::arg("path"),
           "Writes the grade file (whole or not at all) that --settings, the editor and Grade(settings=) read.")
      .def("save_scene", [](Grade& grade, const py::object& path) {
             const std::string file = PathText(path);
             py::gil_scoped_release release;
             grade.SaveScene(file);
           }, py::arg("path"),
           "Saves the map with its settings and its sub-maps' pictures as a scene file (render --scene reads it).")
      .def(
          "apply",
          [](Grade& grade, const py::object& background, const py::object& foreground, const py::object& foregroundB,
             const std::string& alpha, const py::object& out, const py::object& threads) {
            // The default view settings are all that separates apply from view; alpha, out and
            // threads are handled identically in both.
            return Shade(grade, background, foreground, foregroundB, alpha, out, threads, RenderViewSettings{});
          },
          py::arg("background"), py::arg("foreground") = py::none(), py::arg("foreground_b") = py::none(),
          py::kw_only(), py::arg("alpha") = "straight", py::arg("out") = py::none(), py::arg("threads") = py::none(),
          R"(The graded picture.

background, foreground, foreground_b: float32 arrays of shape (height, width, 3 or 4), any strides. The output
has the background's shape (three channels drop the map's alpha; missing alpha is 1). The foregrounds are sampled
over the background's size like the tool's foreground images; one not given keeps what the grade holds (from its
scene, or the map's own colour). The pictures are the map's inputs for this call only (read where they lie, not
copied, unless alpha="premultiplied"); the grade's own sub-maps are back afterwards.
alpha: "straight" (the map's own) or "premultiplied" (divided by alpha before the map, multiplied after).
out: an array of the background's shape to write into instead of a new one.
threads: None for every core the process may use.)")
      .def(
          "view",
          [](Grade& grade, const std::string& kind, const py::object& background, const py::object& foreground,
             const py::object& foregroundB, const py::object& split, const py::object& differenceScale,
             const std::string& alpha, const py::object& out, const py::object& threads) {
            // The view's options are parsed while the arguments for Shade are being put together,
            // so an error in them is reported ahead of Shade's own checks.
            return Shade(grade, background, foreground, foregroundB, alpha, out, threads,
                         ViewSettings(kind, split, differenceScale));
          },
          py::arg("kind"), py::arg("background"), py::arg("foreground") = py::none(),
          py::arg("foreground_b") = py::none(), py::kw_only(), py::arg("split") = py::none(),
          py::arg("difference_scale") = py::none(), py::arg("alpha") = "straight", py::arg("out") = py::none(),
          py::arg("threads") = py::none(),
          R"(A picture about the grade, as `huewright render --view` shows it.

kind: "ranges" (shadow, midtone and highlight weights in blue, green and red), "split" (ungraded left of
split, 0 to 1 across, default 0.5), "difference" (|graded - ungraded| times difference_scale, default 4), or
"graded". Other arguments as for apply.)")
      .def("eval",
           [](Grade& grade, const py::object& colors, const py::object& foreground, const py::object& foregroundB,
              const py::object& threads) { return Evaluate(grade, colors, foreground, foregroundB, threads); },
           py::arg("colours"), py::arg("foreground") = py::none(), py::arg("foreground_b") = py::none(),
           py::kw_only(), py::arg("threads") = py::none(),
           R"(The map's colour for each background colour, as `huewright eval` answers.

colours, foreground, foreground_b: N colours each (arrays or lists of shape (N, 3) or (N, 4), converted to
float32; missing alpha is 1). Returns a float32 array of shape (N, 4).)")
      .def(
          "lut",
          [](Grade& grade, const py::object& path, int size, const py::object& domain, const py::object& shaper,
             const py::object& format, const py::object& threads) {
            const std::string file = PathText(path);
            py::sequence bounds = py::reinterpret_borrow<py::sequence>(domain);
            // Two items are required, in a list as well as in a tuple. Their order and values are
            // not checked here.
            if (bounds.size() != 2) throw BadArgument("domain is not (min, max)", "give domain=(0, 1) or e.g. (-0.1, 4)");
            // The numbers travel as text, as they would on the tool's command line: the default
            // (0, 1) becomes 0.0,1.0.
            const std::string domainText = NumberText(bounds[0]) + "," + NumberText(bounds[1]);
            const std::string shaperText = shaper.is_none() ? "" : py::str(shaper).cast<std::string>();
            const std::string formatText = format.is_none() ? "" : py::str(format).cast<std::string>();
            const int threadCount = ThreadCount(threads);
            py::gil_scoped_release release;
            // The size is passed on as text too, and this binding does not itself apply the limits
            // of 2 to 129 given in the help text.
            grade.WriteLut(file, std::to_string(size), domainText, shaperText, formatText, threadCount);
          },
          py::arg("path"), py::arg("size") = 65, py::arg("domain") = py::make_tuple(0, 1),
          py::arg("shaper") = py::none(), py::arg("format") = py::none(), py::kw_only(),
          py::arg("threads") = py::none(),
          R"(Writes the grade as a 3D LUT file, as `huewright lut` does.

size: points a side (2 to 129). domain: (min, max) of the lattice. shaper: None or "log". format: "cube", "clf",
or None for the path's extension.)")
      .def("__repr__", [](const Grade& grade) {
        // Shows the settings that differ from a new map's on one line. Empty lines and # comments
        // are dropped and the rest joined: the lines blend=0.5 and lowTintValue=0.2 give
        // <huewright.Grade blend=0.5, lowTintValue=0.2>.
        const std::string text = grade.SettingsText();
        std::string settings;
        for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
          end = text.find('\n', start);
          // For a last line without a line break. With end at the text's size, the next start lies
          // past it and the loop stops; left at npos, end + 1 would wrap round to 0 and the loop
          // would begin again.
          if (end == std::string::npos) end = text.size();
          const std::string line = text.substr(start, end - start);
          if (line.empty() || line[0] == '#') continue;
          settings += (settings.empty() ? "" : ", ") + line;
        }
        return "<huewright.Grade " + (settings.empty() ? std::string("(a new map's settings)") : settings) + ">";
      });
}
