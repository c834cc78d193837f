"""The "every stage active" grade for Python tests and benchmarks, read from the one table in every_stage_active.h."""

import os
import re


def every_stage_active():
    """internal name -> value, in the table's order."""
    header = open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "every_stage_active.h")).read()
    rows = re.findall(r'\{"(\w+)", (-?[0-9.]+)f, &ShadingParams::\w+\}', header)
    count = int(re.search(r"std::array<EveryStageSetting, (\d+)>", header).group(1))
    assert len(rows) == count, f"read {len(rows)} of the {count} rows of every_stage_active.h"
    return {name: float(value) for name, value in rows}
