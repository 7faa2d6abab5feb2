#!/usr/bin/env python3
"""Generates the kit's protocol modules from the catalogue data files.

Reads kit/modules/data/omra.txt, classes.txt and softwareupdate.txt, derives
the namespace, element, enum and schema tables, the method rows, the generated
struct classes and the client calls, checks every figure the data states, and
writes C++ sources plus a plain-text listing for review. Any failed check
stops the build with a message naming the figure.

Standard library only.
"""

import argparse
import re
import sys
from collections import OrderedDict
from pathlib import Path

ERRORS = []


def check(condition, message):
    if not condition:
        ERRORS.append(message)
    return condition


def stop_on_errors():
    if ERRORS:
        for e in ERRORS:
            print(f"generate_kit_modules: {e}", file=sys.stderr)
        sys.exit(1)


def fail(message):
    ERRORS.append(message)
    stop_on_errors()


def read_sections(path):
    """Maps each "[name]" section to its (line number, text) lines."""
    sections = OrderedDict()
    current = None
    for number, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        line = raw.rstrip()
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        m = re.fullmatch(r"\[(.+)\]", line)
        if m:
            current = sections.setdefault(m.group(1), [])
            continue
        if current is None:
            fail(f"{path.name}:{number}: text before the first section")
        current.append((number, line))
    return sections


def table_cells(line):
    return [c.strip() for c in line.strip().strip("|").split("|")]


# ---------------------------------------------------------------- members

TYPE_CODES = {
    "Struct": 0, "Blank": 1, "Blob": 2, "Bool": 3, "DateTime": 4, "Int": 5, "Long": 6,
    "String": 7, "IPAddress": 8, "MACAddress": 9, "UUID": 10, "IPv6Address": 11,
}
TYPE_NAMES = {v: k for k, v in TYPE_CODES.items()}
TYPE_CONSTANTS = {
    0: "VASK_XML_TYPE_STRUCT", 1: "VASK_XML_TYPE_BLANK", 2: "VASK_XML_TYPE_BLOB", 3: "VASK_XML_TYPE_BOOL",
    4: "VASK_XML_TYPE_DATETIME", 5: "VASK_XML_TYPE_INT", 6: "VASK_XML_TYPE_LONG", 7: "VASK_XML_TYPE_STRING",
    8: "VASK_XML_TYPE_IPADDRESS", 9: "VASK_XML_TYPE_MACADDRESS", 10: "VASK_XML_TYPE_UUID",
    11: "VASK_XML_TYPE_IPV6ADDRESS",
}
MEMBER_FLAGS = {
    "optional": 0x01, "repeated": 0x02, "unknown children skipped": 0x04, "error mode": 0x08, "flag 0x20": 0x20,
}


class Member:
    def __init__(self, name, type_code, flags, line):
        self.name = name
        self.type = type_code
        self.flags = flags
        self.line = line
        self.children = []
        self.namespace = None  # namespace index, set when elements are derived

    def is_list(self):
        return self.type == 0 and len(self.children) == 1 and bool(self.children[0].flags & 0x02)

    def shape(self):
        return (self.name, self.type, self.flags, tuple(c.shape() for c in self.children))


def type_text(code):
    return f"enum {code}" if code < 0 else TYPE_NAMES[code]


def parse_member(text, where):
    m = re.fullmatch(r"- (\w+): (.+)", text)
    if not m:
        fail(f"{where}: not a member line: {text!r}")
    name, rest = m.groups()
    parts = [p.strip() for p in rest.split(",")]
    t = parts[0]
    em = re.fullmatch(r"enum (-\d+)", t)
    if em:
        code = int(em.group(1))
    elif t in TYPE_CODES:
        code = TYPE_CODES[t]
    else:
        fail(f"{where}: unknown member type {t!r}")
    flags = 0
    for p in parts[1:]:
        if p not in MEMBER_FLAGS:
            fail(f"{where}: unknown member flag {p!r}")
        flags |= MEMBER_FLAGS[p]
    return Member(name, code, flags, where)


def parse_member_block(lines, base_indent, fname):
    """Nested "- name: Type, ..." lines; base_indent is the indentation of the first level."""
    roots, stack = [], []
    for number, line in lines:
        indent = len(line) - len(line.lstrip(" "))
        where = f"{fname}:{number}"
        if (indent - base_indent) % 2 or indent < base_indent:
            fail(f"{where}: unexpected indentation")
        level = (indent - base_indent) // 2
        member = parse_member(line.strip(), where)
        if level > len(stack):
            fail(f"{where}: member nested too deep")
        del stack[level:]
        if level == 0:
            roots.append(member)
        else:
            parent = stack[-1]
            check(parent.type == 0, f"{where}: member {member.name} under non-struct {parent.name}")
            parent.children.append(member)
        stack.append(member)
    return roots


def walk(members):
    for m in members:
        yield m
        yield from walk(m.children)


# ---------------------------------------------------------------- Omra catalogue

STANDARD_RESULTS = ["_ErrorAbortedAction", "_ErrorInvalidInput", "_ErrorInvalidOutput", "_ErrorNotReady",
                    "_ErrorSessionVerification", "_ErrorUnauthorized", "_ErrorUnexpected", "_ErrorUnknownAction",
                    "_ErrorUnknownSession"]
DISALLOWED = "_ErrorDisallowedAction"


class Module:
    def __init__(self, index, name, path, result_element, rows, services):
        self.index = index
        self.name = name
        self.path = path
        self.result_element = result_element
        self.rows = rows
        self.services = services  # [(path, [rows])]
        self.methods = []


class Method:
    def __init__(self, row, name, module, where):
        self.row = row
        self.name = name
        self.module = module
        self.where = where
        self.flags = None
        self.elements = None
        self.result_enum = None
        self.own_values = []
        self.disallowed = False
        self.called = False
        self.inputs = None   # None = not stated, else list of members
        self.outputs = None  # None = no output, [] = stated "none" (no output struct)
        self.has_output = False

    @property
    def result_values(self):
        tail = list(STANDARD_RESULTS)
        if self.disallowed:
            tail.insert(1, DISALLOWED)
        return ["OK", "Error"] + sorted(self.own_values, key=lambda s: s.encode()) + tail


def parse_modules(lines, fname):
    modules = []
    for number, line in lines:
        cells = table_cells(line)
        where = f"{fname}:{number}"
        if not check(len(cells) == 6, f"{where}: module row needs 6 cells"):
            continue
        index, name, path, result, rows, services = cells
        rows_range = None
        m = re.fullmatch(r"(\d+)-(\d+)", rows)
        if m:
            rows_range = list(range(int(m.group(1)), int(m.group(2)) + 1))
        service_list = []
        if services != "-":
            for part in services.split(";"):
                sp, _, nums = part.strip().partition(":")
                service_list.append((sp.strip(), [int(n) for n in nums.split(",")]))
        modules.append(Module(int(index), name, path, None if result == "-" else int(result), rows_range,
                              service_list))
    return modules


def parse_methods(lines, fname, modules):
    by_name = {m.name: m for m in modules}
    methods = []
    module = None
    i = 0
    while i < len(lines):
        number, line = lines[i]
        where = f"{fname}:{number}"
        mm = re.fullmatch(r'Module (\w+) \(action URI path "([^"]+)" followed by the method name\):', line)
        if mm:
            module = by_name.get(mm.group(1))
            check(module is not None, f"{where}: unknown module {mm.group(1)}")
            if module:
                check(mm.group(2) == module.path, f"{where}: action path {mm.group(2)} differs from {module.path}")
            i += 1
            continue
        rm = re.fullmatch(r"- Row (\d+) (\w+): (.+)", line)
        if not rm or module is None:
            fail(f"{where}: expected a method row: {line!r}")
        method = Method(int(rm.group(1)), rm.group(2), module, where)
        props = [p.strip() for p in rm.group(3).rstrip(".").split(";")]
        for p in props:
            if m := re.fullmatch(r"flags (0x[0-9A-Fa-f]+)", p):
                method.flags = int(m.group(1), 16)
            elif m := re.fullmatch(r"elements (\d+) and (\d+)", p):
                method.elements = (int(m.group(1)), int(m.group(2)))
            elif m := re.fullmatch(r"result enum (-\d+)", p):
                method.result_enum = int(m.group(1))
            elif m := re.fullmatch(r"own result values (.+)", p):
                method.own_values = [v.strip() for v in m.group(1).split(",")]
            elif p == "no own result values":
                pass
            elif p == DISALLOWED:
                method.disallowed = True
            elif p == "called by the setup engine":
                method.called = True
            elif p == "no input members":
                method.inputs = []
            elif p == "no output":
                method.outputs = []
            else:
                fail(f"{where}: unknown method property {p!r}")
        i += 1
        # "  - Input:" / "  - Output:" blocks with their members.
        while i < len(lines) and lines[i][1].startswith("  - ") and not lines[i][1].startswith("- "):
            number, line = lines[i]
            where2 = f"{fname}:{number}"
            bm = re.fullmatch(r"  - (Input|Output):( none\.)?", line)
            if not bm:
                fail(f"{where2}: expected Input or Output: {line!r}")
            i += 1
            block = []
            while i < len(lines) and lines[i][1].startswith("    "):
                block.append(lines[i])
                i += 1
            members = parse_member_block(block, 4, fname)
            check(bool(bm.group(2)) == (not members), f"{where2}: {bm.group(1)} members and 'none' disagree")
            if bm.group(1) == "Input":
                check(method.inputs is None, f"{where2}: input stated twice for {method.name}")
                method.inputs = members
            else:
                check(method.outputs is None, f"{where2}: output stated twice for {method.name}")
                method.outputs = members
                method.has_output = bool(members)
        for what in ("flags", "elements", "result_enum"):
            check(getattr(method, what) is not None, f"{where}: {method.name} lacks {what}")
        check(method.inputs is not None, f"{where}: {method.name} states no input")
        check(method.outputs is not None, f"{where}: {method.name} states no output")
        check(method.own_values == sorted(method.own_values, key=lambda s: s.encode()),
              f"{where}: own result values of {method.name} not in byte order")
        module.methods.append(method)
        methods.append(method)
    stop_on_errors()
    return methods


def parse_value_enums(lines, fname):
    enums = OrderedDict()
    for number, line in lines:
        cells = table_cells(line)
        where = f"{fname}:{number}"
        if not check(len(cells) == 3, f"{where}: value enum row needs 3 cells"):
            continue
        code = int(cells[0])
        check(code not in enums, f"{where}: value enum {code} listed twice")
        users = set()
        for u in cells[2].split(";"):
            m = re.fullmatch(r"(\w+) \(in (\w+)\)", u.strip())
            check(m is not None, f"{where}: cannot read member {u.strip()!r}")
            if m:
                users.add(m.groups())
        enums[code] = ([v.strip() for v in cells[1].split(",")], users, where)
    return enums


def parse_figures(lines):
    return [line for _number, line in lines]


def find_figure(figures, prefix):
    for f in figures:
        if f.startswith(prefix):
            return f[len(prefix):].strip()
    fail(f"figure {prefix!r} missing from the data")


def numbers_in(text, *labels):
    out = []
    for label in labels:
        m = re.search(re.escape(label) + r" (-?\d+)", text)
        if not m:
            fail(f"figure {label!r} missing")
        out.append(int(m.group(1)))
    return out


class Catalogue:
    pass


def build_omra(data_dir, host):
    fname = "omra.txt"
    sec = read_sections(data_dir / fname)
    for name in ("modules", "methods", "value enums", "namespace unicode", "figures"):
        if name not in sec:
            fail(f"{fname}: section [{name}] missing")
    cat = Catalogue()
    cat.modules = parse_modules(sec["modules"], fname)
    cat.methods = parse_methods(sec["methods"], fname, cat.modules)
    cat.value_enums = parse_value_enums(sec["value enums"], fname)
    figures = parse_figures(sec["figures"])
    unicode_names = [n.strip() for _, l in sec["namespace unicode"] for n in l.split(",")]
    modules_by_name = {m.name: m for m in cat.modules}
    unicode_module = modules_by_name.get("unicode")
    if unicode_module is None:
        fail("module table lacks the unicode namespace")

    # Namespaces, in the module table's index order.
    check([m.index for m in cat.modules] == list(range(len(cat.modules))), "namespace indices not 0 to n-1")
    cat.namespaces = [f"http://{host}{m.path}" for m in cat.modules]
    n_ns = int(find_figure(figures, "namespaces"))
    check(len(cat.namespaces) == n_ns, f"expected {n_ns} namespaces, got {len(cat.namespaces)}")
    check(len(set(cat.namespaces)) == len(cat.namespaces), "namespace URIs are not distinct")
    check(cat.namespaces == sorted(cat.namespaces, key=lambda s: s.encode()),
          "Omra namespace URIs are not in byte order")

    # Method rows 0..n-1 in order, each inside its module's rows.
    check([m.row for m in cat.methods] == list(range(len(cat.methods))), "method rows are not 0 to n-1 in order")
    n_methods = int(find_figure(figures, "methods"))
    check(len(cat.methods) == n_methods, f"expected {n_methods} methods, got {len(cat.methods)}")
    check(len({m.name for m in cat.methods}) == len(cat.methods), "method names are not distinct")
    for mod in cat.modules:
        rows = [m.row for m in mod.methods]
        check(rows == (mod.rows or []), f"module {mod.name}: rows {rows} differ from the module table")
        for spath, srows in mod.services:
            check(spath.startswith(mod.path), f"service {spath} is outside {mod.path}")
            for r in srows:
                check(r in rows, f"service {spath} names row {r} outside module {mod.name}")
    services = [s for mod in cat.modules for s in mod.services]
    n_services = int(find_figure(figures, "services"))
    check(len(services) == n_services, f"expected {n_services} services, got {len(services)}")

    # Elements: (namespace, name) pairs sorted by namespace index then name bytes.
    pairs = set()
    for mod in cat.modules:
        if not mod.methods:
            continue
        for name in ("result", "error", "sideEffects", "string"):
            pairs.add((mod.index, name))
        if any(m.has_output for m in mod.methods):
            pairs.add((mod.index, "output"))
        for m in mod.methods:
            pairs.add((mod.index, m.name))
            pairs.add((mod.index, m.name + "Response"))
            for member in walk(m.inputs + m.outputs):
                member.namespace = unicode_module.index if member.name in unicode_names else mod.index
                pairs.add((member.namespace, member.name))
    cat.elements = sorted(pairs, key=lambda p: (p[0], p[1].encode()))
    cat.element_index = {p: i for i, p in enumerate(cat.elements)}
    n_el = int(find_figure(figures, "elements"))
    check(len(cat.elements) == n_el, f"expected {n_el} elements, got {len(cat.elements)}")

    def el(mod, name):
        return cat.element_index.get((mod.index, name), -1)

    cat.el = el
    for m in cat.methods:
        got = (el(m.module, m.name), el(m.module, m.name + "Response"))
        check(got == m.elements, f"{m.name}: expected elements {m.elements[0]} and {m.elements[1]}, "
                                 f"got {got[0]} and {got[1]}")
    for mod in cat.modules:
        if mod.result_element is not None:
            got = el(mod, "result")
            check(got == mod.result_element, f"module {mod.name}: expected result element {mod.result_element}, "
                                             f"got {got}")
    for f in figures:
        if not f.startswith("element "):
            continue
        for part in f[len("element "):].split(";"):
            mname, ename, idx = part.split()
            mod = modules_by_name.get(mname)
            got = el(mod, ename) if mod else -1
            check(got == int(idx), f"expected {mname} {ename} at element {idx}, got {got}")

    # Flags.
    flag_text = find_figure(figures, "flags 0x0D")
    want = {0x0D: int(flag_text.split(";")[0])}
    for part in flag_text.split(";")[1:]:
        m = re.fullmatch(r"flags (0x[0-9A-F]+) (\d+)", part.strip())
        want[int(m.group(1), 16)] = int(m.group(2))
    for value, count in want.items():
        got = sum(1 for m in cat.methods if m.flags == value)
        check(got == count, f"expected {count} rows with flags 0x{value:02X}, got {got}")
    check(all(m.flags in want for m in cat.methods), "a method row has flags other than 0x0D, 0x0C and 0x04")
    rows04 = [n.strip() for n in find_figure(figures, "flags 0x04 rows:").split(",")]
    check(sorted(rows04) == sorted(m.name for m in cat.methods if m.flags == 0x04),
          "the rows with flags 0x04 differ from the stated list")
    check(sorted(m.name for m in cat.methods if m.flags == 0x04) == sorted(m.name for m in cat.methods
                                                                           if m.disallowed),
          f"the rows with flags 0x04 are not exactly those carrying {DISALLOWED}")
    no_creds = find_figure(figures, "flags 0x0D rows:").split(";")
    m = re.fullmatch(r"every Get method except (.+)", no_creds[0].strip())
    except_get = {n.strip() for n in m.group(1).split(",")}
    expected = {x.name for x in cat.methods if x.name.startswith("Get") and x.name not in except_get}
    expected |= {n.strip() for n in no_creds[1:]}
    check(expected == {x.name for x in cat.methods if x.flags == 0x0D},
          "the rows with flags 0x0D differ from the stated rule")
    n_called = int(find_figure(figures, "called"))
    got = sum(1 for m in cat.methods if m.called)
    check(got == n_called, f"expected {n_called} called rows, got {got}")
    flag20 = {n.strip() for n in find_figure(figures, "flag 0x20 members:").split(",")}
    got20 = {x.name for m in cat.methods for x in walk(m.inputs + m.outputs) if x.flags & 0x20}
    check(got20 == flag20, f"members with flag 0x20 differ: {sorted(got20 ^ flag20)}")

    # Enums: result enums by rule plus the value enums; codes -1..-n once each.
    cat.enums = {}
    for m in cat.methods:
        check(m.result_enum not in cat.enums, f"enum code {m.result_enum} used twice")
        cat.enums[m.result_enum] = m.result_values
    for code, (values, _users, where) in cat.value_enums.items():
        check(code not in cat.enums, f"{where}: enum code {code} used twice")
        cat.enums[code] = values
    enum_fig = find_figure(figures, "enums").split(";")
    n_enums = int(enum_fig[0])
    n_value = int(enum_fig[1].split()[-1])
    check(sorted(cat.enums) == list(range(-n_enums, 0)),
          f"enum codes do not cover -1 to -{n_enums} exactly once")
    check(len(cat.value_enums) == n_value, f"expected {n_value} value enums, got {len(cat.value_enums)}")
    for code, values in cat.enums.items():
        check(len(set(values)) == len(values), f"enum {code} repeats a value")
    # Every enum member refers to a value enum, and the enum table names its members.
    users = {code: set() for code in cat.value_enums}
    for m in cat.methods:
        def visit(members, parent):
            for x in members:
                if x.type < 0:
                    if check(x.type in cat.value_enums, f"{m.name}: member {x.name} uses enum {x.type}, "
                                                        "which is no value enum"):
                        users[x.type].add((x.name, parent))
                visit(x.children, x.name)
        visit(m.inputs, m.name)
        visit(m.outputs, "output")
    for code, (_values, listed, where) in cat.value_enums.items():
        check(users[code] == listed, f"{where}: members of enum {code} differ: {sorted(users[code] ^ listed)}")

    # Schemas.
    cat.schemas = []  # (method, "Input"/"Output", rows)
    for m in cat.methods:
        mod = m.module
        in_root = Member(m.name, 0, 0, m.where)
        in_root.namespace = mod.index
        in_root.children = m.inputs
        out_root = Member(m.name + "Response", 0, 0x08, m.where)
        out_root.namespace = mod.index
        side = Member("sideEffects", 0, 0x01, m.where)
        item = Member("string", 7, 0x03, m.where)
        side.children = [item]
        out_root.children = [Member("result", m.result_enum, 0x08, m.where), Member("error", 7, 0x09, m.where),
                             side]
        if m.has_output:
            out = Member("output", 0, 0x00, m.where)
            out.children = m.outputs
            out_root.children.append(out)
        for x in walk([out_root]):
            if x.namespace is None:
                x.namespace = mod.index
        m.input_root, m.output_root = in_root, out_root
        m.input_rows = schema_rows(in_root, lambda x: cat.element_index[(x.namespace, x.name)])
        m.output_rows = schema_rows(out_root, lambda x: cat.element_index[(x.namespace, x.name)])
        cat.schemas.append((m, "Input", m.input_rows))
        cat.schemas.append((m, "Output", m.output_rows))
    for m, kind, rows in cat.schemas:
        check_schema(rows, f"{m.name} {kind.lower()} schema")
    sfig = find_figure(figures, "schema rows")
    total, n_in, n_out = numbers_in("rows " + sfig, "rows", "input", "output")
    n_schemas = int(find_figure(figures, "schemas"))
    check(len(cat.schemas) == n_schemas, f"expected {n_schemas} schemas, got {len(cat.schemas)}")
    got_in = sum(len(r) for _, k, r in cat.schemas if k == "Input")
    got_out = sum(len(r) for _, k, r in cat.schemas if k == "Output")
    check(got_in + got_out == total, f"expected {total} schema rows, got {got_in + got_out}")
    check(got_in == n_in, f"expected {n_in} input schema rows, got {got_in}")
    check(got_out == n_out, f"expected {n_out} output schema rows, got {got_out}")
    stop_on_errors()
    return cat


def schema_rows(root, element_of):
    """Breadth-first rows: (parent row, element, type, flags, member)."""
    rows = [(0, element_of(root), root.type, root.flags, root)]
    queue = [(root, 0)]
    while queue:
        node, row = queue.pop(0)
        for c in node.children:
            rows.append((row, element_of(c), c.type, c.flags, c))
            queue.append((c, len(rows) - 1))
    return rows


def check_schema(rows, what):
    seen_parents = []
    for i, (parent, element, type_code, flags, member) in enumerate(rows):
        if i == 0:
            check(parent == 0, f"{what}: row 0 must name itself")
            continue
        check(parent < i, f"{what}: row {i} comes before its parent {parent}")
        check(rows[parent][2] == 0, f"{what}: row {i} sits under a row that is no struct")
        if not seen_parents or seen_parents[-1] != parent:
            check(parent not in seen_parents, f"{what}: children of row {parent} are not contiguous")
            seen_parents.append(parent)
        if flags & 0x02:
            check(flags & 0x01, f"{what}: repeated row {i} ({member.name}) is not optional")
            siblings = [r for r in rows[1:] if r[0] == parent]
            check(len(siblings) == 1, f"{what}: repeated row {i} ({member.name}) is not its parent's only child")
    children = {}
    for i, (parent, element, *_rest) in enumerate(rows[1:], 1):
        children.setdefault(parent, []).append(element)
    for parent, els in children.items():
        check(len(set(els)) == len(els), f"{what}: children of row {parent} repeat an element")


# ---------------------------------------------------------------- classes

class ClassDef:
    def __init__(self, module, name, kind, ctor, accessors, where):
        self.module = module
        self.name = name
        self.kind = kind          # request, response, output, nested
        self.ctor = ctor          # root element, -1, or None ("views only")
        self.listed = accessors   # [(name, member, description)]
        self.where = where
        self.struct = None        # the Member whose children the class reaches
        self.method = None
        self.generated = OrderedDict()  # accessor name -> (member, description, C++ code)


def parse_accessor_list(text, where):
    if text == "-":
        return []
    out = []
    for part in text.split(";"):
        m = re.fullmatch(r"(\w+): (\w+) \((.+)\)", part.strip())
        if not m:
            m2 = re.fullmatch(r"(\w+): presence of (\w+)", part.strip())
            if not check(m2 is not None, f"{where}: cannot read accessor {part.strip()!r}"):
                continue
            out.append((m2.group(1), m2.group(2), "presence"))
            continue
        out.append(m.groups())
    return out


def resolve_path(method, path, where):
    """"input.a.b" or "output.a.b" to the member (input or output root for the bare word)."""
    parts = path.split(".")
    node = {"input": method.input_root, "output": method.output_root}.get(parts[0])
    if node is None:
        fail(f"{where}: path must start with input or output: {path}")
    if parts[0] == "output":
        node = next((c for c in node.children if c.name == "output"), None)
        if node is None:
            fail(f"{where}: {method.name} has no output")
    for p in parts[1:]:
        nxt = next((c for c in node.children if c.name == p), None)
        if nxt is None:
            fail(f"{where}: {method.name} has no member {p} in {path}")
        node = nxt
    return node


def build_classes(data_dir, cat):
    fname = "classes.txt"
    sec = read_sections(data_dir / fname)
    methods = {m.name: m for m in cat.methods}
    modules = {m.name: m for m in cat.modules}
    nested_paths = {}
    for number, line in sec["nested"]:
        where = f"{fname}:{number}"
        m = re.fullmatch(r"(\w+) (\w+) = (.+)", line)
        if not check(m is not None, f"{where}: cannot read nested class line"):
            continue
        modname, cname, rest = m.groups()
        places = []
        for part in rest.split(";"):
            meth, path = part.split()
            if not check(meth in methods and methods[meth].module.name == modname,
                         f"{where}: {meth} is no method of {modname}"):
                continue
            places.append(resolve_path(methods[meth], path, where))
        for p in places[1:]:
            check(p.shape()[3] == places[0].shape()[3], f"{where}: {cname} has differing member trees")
        nested_paths[(modname, cname)] = places
    stop_on_errors()

    classes = OrderedDict()
    for number, line in sec["classes"]:
        where = f"{fname}:{number}"
        cells = table_cells(line)
        if not check(len(cells) == 4, f"{where}: class row needs 4 cells"):
            continue
        modname, cname, ctor, acc = cells
        cname = cname.strip("`")
        if not check(modname in modules, f"{where}: unknown module {modname}"):
            continue
        if ctor.startswith("element "):
            ctor_value = int(ctor.split()[1])
        else:
            check(ctor == "none (views only)", f"{where}: cannot read constructor {ctor!r}")
            ctor_value = None
        mod = modules[modname]
        cd = None
        for suffix, kind in (("ResponseStruct", "response"), ("OutputStruct", "output"), ("Struct", "request")):
            base = cname[: -len(suffix)] if cname.endswith(suffix) else None
            if base in methods and methods[base].module is mod:
                cd = ClassDef(mod, cname, kind, ctor_value, parse_accessor_list(acc, where), where)
                cd.method = methods[base]
                break
        if cd is None:
            if not check((modname, cname) in nested_paths, f"{where}: {cname} is no method class and not in "
                                                           "[nested]"):
                continue
            cd = ClassDef(mod, cname, "nested", ctor_value, parse_accessor_list(acc, where), where)
        check((modname, cname) not in classes, f"{where}: class {cname} listed twice")
        classes[(modname, cname)] = cd
    stop_on_errors()

    # The struct each class reaches, and its owning element.
    for cd in classes.values():
        m = cd.method
        if cd.kind == "request":
            cd.struct, root = m.input_root, m.elements[0]
        elif cd.kind == "response":
            cd.struct, root = m.output_root, m.elements[1]
        elif cd.kind == "output":
            if not check(m.has_output, f"{cd.where}: {m.name} has no output"):
                continue
            cd.struct, root = next(c for c in m.output_root.children if c.name == "output"), -1
        else:
            cd.struct, root = nested_paths[(cd.module.name, cd.name)][0], -1
        cd.root = root
        if cd.ctor is not None:
            check(cd.ctor == root, f"{cd.where}: {cd.name}: expected owning element {cd.ctor}, got {root}")
        else:
            check(cd.kind == "nested", f"{cd.where}: {cd.name}: only nested classes are views only")
    # Every called method has its request and response classes, and an output class when it has output.
    for m in cat.methods:
        if not m.called:
            continue
        for suffix, needed in (("Struct", True), ("ResponseStruct", True), ("OutputStruct", m.has_output)):
            present = (m.module.name, m.name + suffix) in classes
            check(present == needed, f"class {m.name}{suffix} {'missing' if needed else 'unexpected'}")
    for key in nested_paths:
        check(key in classes, f"nested class {key[1]} is not in the class table")
    stop_on_errors()

    # Arrays.
    arrays = []
    for number, line in sec["arrays"]:
        where = f"{fname}:{number}"
        cells = table_cells(line)
        n = int(cells[0])
        m = re.fullmatch(r'(\w+) "(\w+)"', cells[1])
        mod = modules[m.group(1)]
        got = cat.el(mod, m.group(2))
        check(got == n, f"{where}: expected {m.group(1)} {m.group(2)} at element {n}, got {got}")
        arrays.append((n, mod, m.group(2), cells[2].strip("`"), where))
    for n, mod, name, template, where in arrays:
        if name == "string":
            check(template == f"Vask::StringArray<{n}>", f"{where}: template {template} for a string list")
        else:
            owners = [cd for cd in classes.values() if cd.module is mod and cd.kind == "nested"
                      and any(p.name == name for p in nested_paths[(mod.name, cd.name)])]
            check(len(owners) == 1 and template == f"Vask::StructArray<{owners[0].name}, {n}>",
                  f"{where}: template {template} does not name the class of {name}")
    stop_on_errors()
    cat.arrays = arrays

    # Calls.
    calls = []
    for number, line in sec["calls"]:
        where = f"{fname}:{number}"
        cells = table_cells(line)
        m = re.fullmatch(r"`Vask::Tovel_omra_(\w+)::(\w+)`", cells[0])
        modname, name = m.groups()
        meth = methods.get(name)
        if not check(meth is not None and meth.module.name == modname, f"{where}: {name} is no method of "
                                                                       f"{modname}"):
            continue
        check(int(cells[1]) == meth.row, f"{where}: {name}: expected row {cells[1]}, got {meth.row}")
        with_request = cells[2] == f"`{name}Struct` argument"
        check(with_request or cells[2] == f"none (`{name}Struct` built inside)", f"{where}: cannot read input")
        if not with_request:
            check(not meth.inputs, f"{where}: {name} has input members but takes no request")
        check(cells[3] == f"`{name}ResponseStruct`", f"{where}: response class {cells[3]}")
        check(int(cells[4]) == meth.result_enum, f"{where}: {name}: expected result enum {cells[4]}, "
                                                 f"got {meth.result_enum}")
        calls.append((meth, with_request))
    check(sorted(m.row for m, _ in calls) == [m.row for m in cat.methods if m.called],
          "the client calls are not exactly the called methods")
    n_req = sum(1 for _, w in calls if w)
    check(n_req == 12 and len(calls) - n_req == 15,
          f"expected 12 calls with a request and 15 without, got {n_req} and {len(calls) - n_req}")
    cat.calls = calls
    stop_on_errors()

    cat.classes = classes
    cat.nested_paths = nested_paths
    return classes


# ---------------------------------------------------------------- accessor generation

def upper_first(name):
    return name[:1].upper() + name[1:]


RESERVED = {"Clear", "Reset", "Copy", "Serialize", "GetNode"}


def class_for(nested_paths, module, member):
    for (modname, cname), places in nested_paths.items():
        if modname == module.name and any(p is member for p in places):
            return cname
    return None


def generate_accessors(cd, element_name, element_of, class_of, item_const):
    """Fills cd.generated with every accessor of the known kinds for the class's members."""
    node = "m_node"
    for member in cd.struct.children:
        const = element_name(member)
        up = upper_first(member.name)
        t = member.type
        # The result member names the method's result enum by its constant.
        code = (f"VASK_Tovel_omra_{cd.method.name}_ResultEnum" if cd.kind == "response" and cd.method
                and member.name == "result" else str(t))
        gets = sets = None
        if t == 7:
            gets = ("String", f"const char* Get{up}() const {{ return VASK_XML_GetEx_String({node}, {const}, "
                              "nullptr); }")
            sets = ("String", f"VASK_XML_Member* Set{up}(const char* value) {{ return VASK_XML_Set_String({node}, "
                              f"{const}, value); }}")
        elif t == 5:
            gets = ("Int", f"int Get{up}() const {{ return VASK_XML_GetEx_Int({node}, {const}, 0); }}")
            sets = ("Int", f"VASK_XML_Member* Set{up}(int value) {{ return VASK_XML_Set_Int({node}, {const}, "
                           "value); }")
        elif t == 6:
            gets = ("Long", f"int64_t Get{up}() const {{ return VASK_XML_GetEx_Long({node}, {const}, 0); }}")
            sets = ("Long", f"VASK_XML_Member* Set{up}(int64_t value) {{ return VASK_XML_Set_Long({node}, {const}, "
                            "value); }")
        elif t == 3:
            gets = ("Bool", f"bool Get{up}() const {{ return VASK_XML_GetEx_Bool({node}, {const}, 0) != 0; }}")
            sets = ("Bool", f"VASK_XML_Member* Set{up}(bool value) {{ return VASK_XML_Set_Bool({node}, {const}, "
                            "value ? 1 : 0); }")
        elif t < 0:
            gets = (f"enum {t}", f"int Get{up}() const {{ return VASK_XML_GetEx_Enum({node}, {const}, {code}, -1); }}")
            sets = (f"enum {t}", f"VASK_XML_Member* Set{up}(int value) {{ return VASK_XML_Set_Enum({node}, "
                                 f"{const}, {code}, value); }}")
        elif t == 10:
            gets = ("UUID", f"Vask::UUID Get{up}() const {{ return Vask::UUID(VASK_XML_Get_UUID({node}, {const})); }}")
            sets = ("UUID", f"VASK_XML_Member* Set{up}(const Vask::UUID& value) {{ return "
                            f"Vask::SetUUIDMember({node}, {const}, value); }}")
        elif t in (8, 9):
            tn = "IPAddress" if t == 8 else "MACAddress"
            gets = (tn, f"Vask::{tn} Get{up}() const {{ return Vask::Get{tn}Member({node}, {const}); }}")
            sets = (tn, f"void Set{up}(const Vask::{tn}& value) {{ Vask::Set{tn}Member({node}, {const}, value); }}")
        elif t == 0 and member.is_list():
            item = member.children[0]
            if item.type == 7:
                arr = f"Vask::StringArray<{item_const(item)}>"
                desc_n = f"Vask::StringArray<{element_of(item)}>"
            elif item.type == 0 and class_of(item):
                arr = f"Vask::StructArray<{class_of(item)}, {item_const(item)}>"
                desc_n = f"Vask::StructArray<{class_of(item)}, {element_of(item)}>"
            else:
                arr = None
            if arr:
                gets = (f"`{desc_n}` view", f"{arr} Get{up}() const {{ return {arr}(VASK_XML_Get_Struct({node}, "
                                            f"{const})); }}")
                sets = (f"nested copy of a `{desc_n}`", f"{arr} Set{up}(const {arr}& value) {{ return "
                                                        f"{arr}(Vask::SetStructMember({node}, {const}, value)); }}")
        elif t == 0:
            cls = class_of(member)
            if member.name == "output" and cd.kind == "response":
                cls = cd.method.name + "OutputStruct"
            if cls:
                gets = (f"`{cls}` view", f"{cls} Get{up}() const {{ return {cls}(VASK_XML_Get_Struct({node}, "
                                         f"{const})); }}")
                sets = (f"nested copy of a `{cls}`", f"{cls} Set{up}(const {cls}& value) {{ return "
                                                     f"{cls}(Vask::SetStructMember({node}, {const}, value)); }}")
        if gets:
            add_accessor(cd, f"Get{up}", member, gets[0], gets[1])
            add_accessor(cd, f"Set{up}", member, sets[0], sets[1])
        add_accessor(cd, f"Has{up}", member, "presence",
                     f"bool Has{up}() const {{ return VASK_XML_Get_Member({node}, {const}, "
                     f"{code if t < 0 else type_expr(t)}) != nullptr; }}")


def type_expr(t):
    return str(t) if t < 0 else TYPE_CONSTANTS[t]


def add_accessor(cd, name, member, desc, code):
    check(name not in cd.generated, f"{cd.name}: accessor {name} generated twice")
    check(name not in RESERVED, f"{cd.name}: accessor {name} hides an operation of Vask::Struct")
    cd.generated[name] = (member, desc, code)


def check_listed_accessors(cd):
    for name, member, desc in cd.listed:
        got = cd.generated.get(name)
        if not check(got is not None, f"{cd.where}: {cd.name}: no accessor {name} for {member}"):
            continue
        gm, gdesc, _ = got
        check(gm.name == member, f"{cd.where}: {cd.name}.{name} reaches {gm.name}, listed {member}")
        check(gdesc == desc, f"{cd.where}: {cd.name}.{name}: expected {desc}, got {gdesc}")


def class_order(classes, uses):
    """Classes in an order where every class comes after the classes it returns."""
    order, state = [], {}

    def visit(key):
        if state.get(key) == 2:
            return
        check(state.get(key) != 1, f"class {key[1]} depends on itself")
        if state.get(key) == 1:
            return
        state[key] = 1
        for dep in uses[key]:
            visit(dep)
        state[key] = 2
        order.append(key)

    for key in classes:
        visit(key)
    return order


# ---------------------------------------------------------------- software-update service

class Soap:
    pass


def build_soap(data_dir, host):
    fname = "softwareupdate.txt"
    sec = read_sections(data_dir / fname)
    s = Soap()
    mod_lines = [l for _, l in sec["module"]]
    s.module = mod_lines[0].split()[1]
    ns = {}
    for l in mod_lines[1:]:
        m = re.fullmatch(r"namespace (\d+) (\w+): (\S+)", l)
        if not check(m is not None, f"{fname}: cannot read {l!r}"):
            continue
        uri = m.group(3)
        if uri.startswith("/"):
            uri = f"http://{host}{uri}"
        ns[m.group(2)] = (int(m.group(1)), uri)
    s.namespaces = [u for _, u in sorted(ns.values())]
    check(len(set(s.namespaces)) == len(s.namespaces), "SOAP namespace URIs are not distinct")
    listed = []
    for _, l in sec["elements"]:
        nsname, _, rest = l.partition(":")
        for part in rest.split(","):
            idx, name = part.split()
            listed.append((int(idx), ns[nsname.strip()][0], name))
    check([i for i, _, _ in listed] == list(range(len(listed))), "SOAP element indices are not 0 to n-1")
    s.enums = {}
    for number, l in sec["enums"]:
        code, _, values = l.partition(":")
        s.enums[int(code)] = [v.strip() for v in values.split(",")]
    check(sorted(s.enums) == list(range(-len(s.enums), 0)), "SOAP enum codes are not -1 to -n")
    method = {}
    for _, l in sec["method"]:
        for key in ("name", "http", "path", "action", "input path", "input member row", "output path",
                    "output member row", "flags", "result element", "result enum", "OK value", "second OK value"):
            if l.startswith(key + " "):
                method[key] = l[len(key) + 1:]
    s.method = method
    envelope_names = {"Envelope", "Header", "Body"}
    s.input = parse_member_block(sec["input"], 0, fname)
    s.output = parse_member_block(sec["output"], 0, fname)
    for r in walk(s.input + s.output):
        r.namespace = ns["envelope"][0] if r.name in envelope_names else ns["service"][0]
    pairs = {(x.namespace, x.name) for x in walk(s.input + s.output)}
    derived = sorted(pairs, key=lambda p: (p[0], p[1].encode()))
    check([(n, name) for _, n, name in listed] == derived, "the SOAP element table differs from its derived form")
    check(len(derived) == 34, f"expected 34 SOAP elements, got {len(derived)}")
    s.elements = derived
    s.element_index = {p: i for i, p in enumerate(derived)}
    eo = lambda x: s.element_index[(x.namespace, x.name)]
    s.input_rows = schema_rows(s.input[0], eo)
    s.output_rows = schema_rows(s.output[0], eo)
    check_schema(s.input_rows, "SOAP input schema")
    check_schema(s.output_rows, "SOAP output schema")
    check(len(s.input_rows) == 26, f"expected 26 SOAP input rows, got {len(s.input_rows)}")
    check(len(s.output_rows) == 11, f"expected 11 SOAP output rows, got {len(s.output_rows)}")
    for x in walk(s.input + s.output):
        if x.type < 0:
            check(x.type in s.enums, f"SOAP member {x.name} uses unknown enum {x.type}")

    def path_rows(rows, path):
        els, row = [], 0
        for name in [p.strip() for p in path.split(",")]:
            nxt = next((i for i, r in enumerate(rows) if i and r[0] == row and r[4].name == name), None)
            if not check(nxt is not None, f"SOAP path {path} not in the schema"):
                return els, -1
            els.append(rows[nxt][1])
            row = nxt
        return els, row

    s.input_path, in_row = path_rows(s.input_rows, method["input path"])
    s.output_path, out_row = path_rows(s.output_rows, method["output path"])
    check(in_row == int(method["input member row"]), f"expected SOAP input member row "
                                                     f"{method['input member row']}, got {in_row}")
    check(out_row == int(method["output member row"]), f"expected SOAP output member row "
                                                       f"{method['output member row']}, got {out_row}")
    s.in_row, s.out_row = in_row, out_row
    m = re.fullmatch(r"service namespace followed by (\S+)", method["action"])
    s.action = ns["service"][1] + m.group(1)
    s.classes = []
    for number, l in sec["classes"]:
        where = f"{fname}:{number}"
        m = re.fullmatch(r"(\w+): element (\d+); (input|output) ([\w.]+); (.+)", l)
        if not check(m is not None, f"{where}: cannot read class line"):
            continue
        cname, el, which, path, acc = m.groups()
        rows = s.input_rows if which == "input" else s.output_rows
        row = 0
        for name in path.split("."):
            row = next(i for i, r in enumerate(rows) if i and r[0] == row and r[4].name == name)
        cd = ClassDef(None, cname, which, int(el), [(a.strip(), None, None) for a in acc.split(",")], where)
        cd.struct = rows[row][4]
        cd.row = row
        check(cd.ctor == rows[row][1], f"{where}: {cname}: expected owning element {el}, got {rows[row][1]}")
        s.classes.append(cd)
    stop_on_errors()
    return s


# ---------------------------------------------------------------- C++ output

HEADER_NOTE = "// Generated by tools/generate_kit_modules.py from kit/modules/data; do not edit.\n"


def c_string(text):
    check(re.fullmatch(r"[ -~]*", text) is not None and '"' not in text and "\\" not in text,
          f"text {text!r} cannot be written as a plain literal")
    return f'"{text}"'


def omra_const(cat, index):
    ns, name = cat.elements[index]
    return f"VASK_Tovel_omra_{cat.modules[ns].name}_{name}"


def emit_omra_tables_header(cat, host):
    out = [HEADER_NOTE, "// The Omra catalogue: element indices, method rows and enum codes.\n#pragma once\n\n",
           "#include <cstdint>\n\n#include \"kit/core/Http.h\"\n#include \"kit/core/Schema.h\"\n\n",
           f"// The protocol host in every namespace, service and action URI.\n"
           f"#define VASK_TOVEL_PROTOCOL_HOST {c_string(host)}\n\n",
           "// Element indices: the row of (namespace, name) in the element table.\n",
           "enum VASK_Tovel_omra_Element : int32_t {\n"]
    for i in range(len(cat.elements)):
        out.append(f"  {omra_const(cat, i)} = {i},\n")
    out.append("};\n\n// Method rows of the module record.\nenum VASK_Tovel_omra_Method : int32_t {\n")
    for m in cat.methods:
        out.append(f"  VASK_Tovel_omra_Method_{m.name} = {m.row},\n")
    out.append("};\n\n// Result enum type codes, one per method.\nenum VASK_Tovel_omra_ResultEnum : int32_t {\n")
    for m in cat.methods:
        out.append(f"  VASK_Tovel_omra_{m.name}_ResultEnum = {m.result_enum},\n")
    out.append("};\n\n")
    out.append(f"constexpr int VASK_Tovel_omra_NamespaceCount = {len(cat.namespaces)};\n"
               f"constexpr int VASK_Tovel_omra_ElementCount = {len(cat.elements)};\n"
               f"constexpr int VASK_Tovel_omra_MethodCount = {len(cat.methods)};\n"
               f"constexpr int VASK_Tovel_omra_EnumCount = {len(cat.enums)};\n\n")
    out.append("// The shared tables, and the input and output schema of every method row.\n"
               "extern const char* const VASK_Tovel_omra_Namespaces[VASK_Tovel_omra_NamespaceCount];\n"
               "extern const VASK_XML_ElementInfo VASK_Tovel_omra_Elements[VASK_Tovel_omra_ElementCount];\n"
               "extern const VASK_XML_EnumValues VASK_Tovel_omra_Enums[VASK_Tovel_omra_EnumCount];\n"
               "extern const VASK_XML_Schema VASK_Tovel_omra_InputSchemas[VASK_Tovel_omra_MethodCount];\n"
               "extern const VASK_XML_Schema VASK_Tovel_omra_OutputSchemas[VASK_Tovel_omra_MethodCount];\n\n"
               "// The module record: services and the method rows, indexed by VASK_Tovel_omra_Method.\n"
               "const VASK_CLIENT_Module* VASK_Module_Tovel_omra();\n\n")
    out.append("// Figures the catalogue states.\n")
    for a, b in [("VASK_Tovel_omra_ElementCount", 396), ("VASK_Tovel_omra_MethodCount", 59),
                 ("VASK_Tovel_omra_EnumCount", 80), ("VASK_Tovel_omra_NamespaceCount", 10)]:
        out.append(f"static_assert({a} == {b});\n")
    for mod in cat.modules:
        if mod.result_element is not None:
            out.append(f"static_assert(VASK_Tovel_omra_{mod.name}_result == {mod.result_element});\n")
    for n, mod, name, _t, _w in cat.arrays:
        out.append(f"static_assert(VASK_Tovel_omra_{mod.name}_{name} == {n});\n")
    for name, n in (("error", 22), ("output", 31), ("sideEffects", 35)):
        out.append(f"static_assert(VASK_Tovel_omra_core_{name} == {n});\n")
    for m in cat.methods:
        out.append(f"static_assert(VASK_Tovel_omra_{m.module.name}_{m.name} == {m.elements[0]} && "
                   f"VASK_Tovel_omra_{m.module.name}_{m.name}Response == {m.elements[1]});\n")
    return "".join(out)


def emit_rows(rows, const_of, name):
    out = [f"const VASK_XML_SchemaNode {name}[] = {{\n"]
    for i, (parent, element, type_code, flags, member) in enumerate(rows):
        out.append(f"    {{{parent}, {const_of(element)}, {type_expr(type_code)}, 0x{flags:02X}}},  // {i}\n")
    out.append("};\n")
    return out


def emit_enums(enums, prefix):
    out = []
    for code in sorted(enums, reverse=True):
        values = ", ".join(c_string(v) for v in enums[code])
        out.append(f"const char* const {prefix}{-code}[] = {{{values}, nullptr}};\n")
    out.append(f"}}  // namespace\n\n")
    return out


def emit_omra_tables_source(cat):
    out = [HEADER_NOTE, "#include \"kit/modules/OmraTables.h\"\n\nnamespace {\n\n"]
    out += emit_enums(cat.enums, "kEnum")
    out.append("const char* const VASK_Tovel_omra_Namespaces[VASK_Tovel_omra_NamespaceCount] = {\n")
    out += [f"    {c_string(u)},\n" for u in cat.namespaces]
    out.append("};\n\nconst VASK_XML_ElementInfo VASK_Tovel_omra_Elements[VASK_Tovel_omra_ElementCount] = {\n")
    for i, (ns, name) in enumerate(cat.elements):
        out.append(f"    {{{ns}, {c_string(name)}}},  // {omra_const(cat, i)}\n")
    out.append("};\n\nconst VASK_XML_EnumValues VASK_Tovel_omra_Enums[VASK_Tovel_omra_EnumCount] = {\n")
    out += [f"    kEnum{k},\n" for k in range(1, len(cat.enums) + 1)]
    out.append("};\n\nnamespace {\n\n")
    for m, kind, rows in cat.schemas:
        out += emit_rows(rows, lambda e: omra_const(cat, e), f"k{m.name}{kind}")
    out.append("\n#define VASK_OMRA_SCHEMA(rows) \\\n"
               "  { VASK_Tovel_omra_NamespaceCount, VASK_Tovel_omra_Namespaces, VASK_Tovel_omra_ElementCount, \\\n"
               "    VASK_Tovel_omra_Elements, sizeof(rows) / sizeof(rows[0]), rows, VASK_Tovel_omra_Enums }\n\n"
               "}  // namespace\n\n")
    for kind in ("Input", "Output"):
        out.append(f"const VASK_XML_Schema VASK_Tovel_omra_{kind}Schemas[VASK_Tovel_omra_MethodCount] = {{\n")
        out += [f"    VASK_OMRA_SCHEMA(k{m.name}{kind}),\n" for m in cat.methods]
        out.append("};\n\n")
    return "".join(out)


def emit_classes(cat):
    out = [HEADER_NOTE, "// Typed classes over the Omra member trees and the per-method client calls.\n",
           "#pragma once\n\n#include \"kit/modules/Accessors.h\"\n#include \"kit/modules/Array.h\"\n"
           "#include \"kit/modules/ClientCall.h\"\n#include \"kit/modules/OmraTables.h\"\n\n"]
    classes = cat.classes
    by_module = OrderedDict()
    for key, cd in classes.items():
        by_module.setdefault(cd.module.name, []).append(key)
    for mod in cat.modules:
        keys = by_module.get(mod.name)
        if not keys:
            continue
        uses = {}
        for key in keys:
            cd = classes[key]
            uses[key] = [(mod.name, n) for n in re.findall(r"\b(\w+Struct)\b", " ".join(
                code for _m, _d, code in cd.generated.values())) if (mod.name, n) in classes and n != cd.name]
        out.append(f"namespace Vask::Tovel_omra_{mod.name} {{\n\n")
        for key in class_order(keys, uses):
            cd = classes[key]
            root = omra_const(cat, cd.root) if cd.root >= 0 else "-1"
            out.append(f"class {cd.name} : public Vask::Struct {{\n public:\n"
                       f"  {cd.name}() : Vask::Struct({root}) {{}}\n"
                       f"  // A view of a node that another tree owns (null allowed).\n"
                       f"  explicit {cd.name}(VASK_XML_Struct* view) : Vask::Struct(view) {{}}\n\n")
            out += [f"  {code}\n" for _m, _d, code in cd.generated.values()]
            out.append("};\n\n")
        calls = [(m, w) for m, w in cat.calls if m.module is mod]
        for m, with_request in calls:
            if with_request:
                out.append(f"inline int {m.name}(Vask::ITarget* target, const {m.name}Struct& request, "
                           f"{m.name}ResponseStruct& response, int* result, int timeout) {{\n"
                           f"  return Vask::CallMethod(target, VASK_Module_Tovel_omra(), VASK_Tovel_omra_Method_{m.name}, request, "
                           f"response, result, timeout);\n}}\n")
            else:
                out.append(f"inline int {m.name}(Vask::ITarget* target, {m.name}ResponseStruct& response, "
                           f"int* result, int timeout) {{\n"
                           f"  {m.name}Struct request;\n"
                           f"  return Vask::CallMethod(target, VASK_Module_Tovel_omra(), VASK_Tovel_omra_Method_{m.name}, request, "
                           f"response, result, timeout);\n}}\n")
        out.append(f"\n}}  // namespace Vask::Tovel_omra_{mod.name}\n\n")
    return "".join(out)


def soap_const(s, index):
    return f"VASK_Tovel_schemas_{s.elements[index][1]}"


def emit_soap_header(s):
    out = [HEADER_NOTE, "// The software-update service's module: tables, classes and client call.\n#pragma once\n\n"
           "#include <cstdint>\n#include <string>\n\n#include \"kit/modules/Accessors.h\"\n"
           "#include \"kit/modules/ClientCall.h\"\n\n"
           "enum VASK_Tovel_schemas_Element : int32_t {\n"]
    out += [f"  {soap_const(s, i)} = {i},\n" for i in range(len(s.elements))]
    out.append("};\n\n")
    out.append(f"constexpr int VASK_Tovel_schemas_ElementCount = {len(s.elements)};\n"
               "static_assert(VASK_Tovel_schemas_ElementCount == 34);\n"
               f"constexpr int32_t VASK_Tovel_schemas_InputMemberRow = {s.in_row};\n"
               f"constexpr int32_t VASK_Tovel_schemas_OutputMemberRow = {s.out_row};\n\n"
               "extern const char* const VASK_Tovel_schemas_Namespaces[2];\n"
               "extern const VASK_XML_ElementInfo VASK_Tovel_schemas_Elements[VASK_Tovel_schemas_ElementCount];\n"
               "extern const VASK_XML_Schema VASK_Tovel_schemas_InputSchema;\n"
               "extern const VASK_XML_Schema VASK_Tovel_schemas_OutputSchema;\n"
               "const VASK_CLIENT_Module* VASK_Module_Tovel_schemas();\n\n"
               "namespace Vask::Tovel_schemas {\n\n")
    for cd in s.classes:
        out.append(f"class {cd.name} : public Vask::Struct {{\n public:\n"
                   f"  {cd.name}() : Vask::Struct({soap_const(s, cd.ctor)}) {{}}\n"
                   f"  explicit {cd.name}(VASK_XML_Struct* view) : Vask::Struct(view) {{}}\n\n")
        out += [f"  {code}\n" for _m, _d, code in cd.generated.values()]
        if cd.kind == "output":
            out.append("  // The answer as text, for the log.\n"
                       "  bool Serialize(std::string& text, int flags) const {\n"
                       "    return Vask::Struct::Serialize(&VASK_Tovel_schemas_OutputSchema, text, flags,\n"
                       "                                   VASK_Tovel_schemas_OutputMemberRow);\n  }\n")
        out.append("};\n\n")
    req, resp = s.classes[0].name, s.classes[1].name
    out.append(f"// No result member: the target's code is the answer.\n"
               f"int {s.method['name']}(Vask::ITarget* target, const {req}& request, {resp}& response, int timeout);\n\n"
               "}  // namespace Vask::Tovel_schemas\n")
    return "".join(out)


def emit_soap_source(s, method_row):
    out = [HEADER_NOTE, "#include \"kit/modules/SoftwareUpdate.h\"\n\nnamespace {\n\n"]
    out += emit_enums(s.enums, "kSoapEnum")
    out.append("const char* const VASK_Tovel_schemas_Namespaces[2] = {\n")
    out += [f"    {c_string(u)},\n" for u in s.namespaces]
    out.append("};\n\nconst VASK_XML_ElementInfo VASK_Tovel_schemas_Elements[VASK_Tovel_schemas_ElementCount] = {\n")
    out += [f"    {{{ns}, {c_string(name)}}},\n" for ns, name in s.elements]
    out.append("};\n\nnamespace {\n\n")
    out.append("const VASK_XML_EnumValues kSoapEnums[] = {" +
               ", ".join(f"kSoapEnum{k}" for k in range(1, len(s.enums) + 1)) + "};\n")
    const = lambda e: soap_const(s, e)
    out += emit_rows(s.input_rows, const, "kInputRows")
    out += emit_rows(s.output_rows, const, "kOutputRows")
    out.append("\n}  // namespace\n\n")
    for kind, rows in (("Input", "kInputRows"), ("Output", "kOutputRows")):
        out.append(f"const VASK_XML_Schema VASK_Tovel_schemas_{kind}Schema = {{2, VASK_Tovel_schemas_Namespaces, "
                   f"VASK_Tovel_schemas_ElementCount,\n    VASK_Tovel_schemas_Elements, "
                   f"sizeof({rows}) / sizeof({rows}[0]), {rows}, kSoapEnums}};\n")
    out.append(method_row)
    return "".join(out)


def emit_listing(cat, s):
    out = ["Omra namespaces\n"]
    out += [f"  {i} {u}\n" for i, u in enumerate(cat.namespaces)]
    out.append("\nOmra elements\n")
    out += [f"  {i:3} {cat.modules[ns].name} {name}\n" for i, (ns, name) in enumerate(cat.elements)]
    out.append("\nOmra enums\n")
    for code in sorted(cat.enums, reverse=True):
        out.append(f"  {code}: {', '.join(cat.enums[code])}\n")
    out.append("\nOmra methods\n")
    for m in cat.methods:
        out.append(f"  {m.row} {m.module.name} {m.name} flags 0x{m.flags:02X} elements {m.elements[0]} and "
                   f"{m.elements[1]} result enum {m.result_enum}{' called' if m.called else ''}\n")
    for m, kind, rows in cat.schemas:
        out.append(f"\n{m.name} {kind.lower()} schema\n")
        for i, (parent, element, t, flags, member) in enumerate(rows):
            out.append(f"  {i:3} parent {parent:3} element {element:3} {cat.elements[element][1]} {type_text(t)} "
                       f"flags 0x{flags:02X}\n")
    out.append("\nSoftware-update namespaces\n")
    out += [f"  {i} {u}\n" for i, u in enumerate(s.namespaces)]
    out.append("\nSoftware-update elements\n")
    out += [f"  {i:3} {ns} {name}\n" for i, (ns, name) in enumerate(s.elements)]
    for kind, rows in (("input", s.input_rows), ("output", s.output_rows)):
        out.append(f"\nSoftware-update {kind} schema\n")
        for i, (parent, element, t, flags, member) in enumerate(rows):
            out.append(f"  {i:3} parent {parent:3} element {element:3} {s.elements[element][1]} {type_text(t)} "
                       f"flags 0x{flags:02X}\n")
    return "".join(out)


def write_if_changed(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    if not path.exists() or path.read_text(encoding="utf-8") != text:
        path.write_text(text, encoding="utf-8")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--data", required=True, type=Path, help="folder of the catalogue data files")
    parser.add_argument("--out", required=True, type=Path, help="folder for the generated files")
    parser.add_argument("--host", required=True, help="the protocol host (the maker's domain)")
    parser.add_argument("--listing", type=Path, help="where to write the plain-text listing")
    args = parser.parse_args()
    if not re.fullmatch(r"[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?", args.host):
        fail(f"protocol host {args.host!r} is not a plain host name")

    cat = build_omra(args.data, args.host)
    cat.host = args.host
    build_classes(args.data, cat)
    for cd in cat.classes.values():
        mod = cd.module

        def element_name(member, mod=mod):
            return omra_const(cat, cat.element_index[(member.namespace, member.name)])

        generate_accessors(cd, element_name, lambda x: cat.element_index[(x.namespace, x.name)],
                           lambda x, mod=mod: class_for(cat.nested_paths, mod, x), element_name)
        check_listed_accessors(cd)
    s = build_soap(args.data, args.host)
    for cd in s.classes:
        el = lambda x: soap_const(s, s.element_index[(x.namespace, x.name)])
        generate_accessors(cd, el, lambda x: s.element_index[(x.namespace, x.name)], lambda x: None, el)
        for name, _m, _d in cd.listed:
            check(name in cd.generated, f"{cd.where}: {cd.name}: no accessor {name}")
    stop_on_errors()

    out = args.out / "kit" / "modules"
    write_if_changed(out / "OmraTables.h", emit_omra_tables_header(cat, args.host))
    write_if_changed(out / "OmraTables.cpp", emit_omra_tables_source(cat))
    write_if_changed(out / "OmraModule.cpp", emit_omra_module(cat))
    write_if_changed(out / "OmraStructs.h", emit_classes(cat))
    write_if_changed(out / "SoftwareUpdate.h", emit_soap_header(s))
    write_if_changed(out / "SoftwareUpdate.cpp", emit_soap_source(s, emit_soap_module(s)))
    if args.listing:
        write_if_changed(args.listing, emit_listing(cat, s))
    stop_on_errors()


# Method rows and module records, in the HTTP layer's record layout.

def emit_omra_module(cat):
    out = [HEADER_NOTE, "#include \"kit/modules/OmraTables.h\"\n\nnamespace {\n\n",
           "// Every row: POST to the path, the action URI, no element paths, member rows 0,\n"
           "// the module's result element and the method's result enum, OK values 0 and 0.\n",
           "const VASK_CLIENT_Method kMethods[VASK_Tovel_omra_MethodCount] = {\n"]
    for m in cat.methods:
        mod = m.module
        action = cat.namespaces[mod.index] + m.name
        out.append(f"    {{\"POST\", \"/OMRA/\", {c_string(action)}, nullptr, &VASK_Tovel_omra_InputSchemas[{m.row}], "
                   f"nullptr, 0,\n     &VASK_Tovel_omra_OutputSchemas[{m.row}], nullptr, 0, 0x{m.flags:02X}, "
                   f"VASK_Tovel_omra_{mod.name}_result, VASK_Tovel_omra_{m.name}_ResultEnum, 0, 0}},\n")
    out.append("};\n\n")
    services = []
    for mod in cat.modules:
        for spath, rows in mod.services:
            name = "kService" + re.sub(r"\W", "_", spath)
            services.append((name, f"http://{cat.host}{spath}"))
            out.append(f"const VASK_CLIENT_Method* const {name}[] = {{" +
                       ", ".join(f"&kMethods[{r}]" for r in rows) + ", nullptr};\n")
    out.append("\nconst VASK_CLIENT_Service kServices[] = {\n")
    out += [f"    {{{c_string(uri)}, {name}}},\n" for name, uri in services]
    out.append("    {nullptr, nullptr},\n};\n\n"
               "const VASK_CLIENT_Module kModule = {kServices, kMethods, VASK_Tovel_omra_MethodCount};\n\n"
               "}  // namespace\n\nconst VASK_CLIENT_Module* VASK_Module_Tovel_omra() { return &kModule; }\n")
    return "".join(out)


def emit_soap_module(s):
    m = s.method
    path = "nullptr" if m["path"] == "none" else c_string(m["path"])
    ins = ", ".join(soap_const(s, e) for e in s.input_path)
    outs = ", ".join(soap_const(s, e) for e in s.output_path)
    return (f"\nnamespace {{\n\nconst int32_t kInputPath[] = {{{ins}, -1}};\n"
            f"const int32_t kOutputPath[] = {{{outs}, -1}};\n\n"
            f"const VASK_CLIENT_Method kMethods[1] = {{\n"
            f"    {{{c_string(m['http'])}, {path}, {c_string(s.action)}, nullptr, &VASK_Tovel_schemas_InputSchema, "
            f"kInputPath,\n     VASK_Tovel_schemas_InputMemberRow, &VASK_Tovel_schemas_OutputSchema, kOutputPath,\n"
            f"     VASK_Tovel_schemas_OutputMemberRow, {int(m['flags'])}, {int(m['result element'])}, "
            f"{int(m['result enum'])}, {int(m['OK value'])}, {int(m['second OK value'])}}},\n}};\n\n"
            "const VASK_CLIENT_Module kModule = {nullptr, kMethods, 1};\n\n}  // namespace\n\n"
            "const VASK_CLIENT_Module* VASK_Module_Tovel_schemas() { return &kModule; }\n\n"
            "namespace Vask::Tovel_schemas {\n\n"
            f"int {m['name']}(Vask::ITarget* target, const {s.classes[0].name}& request, {s.classes[1].name}& response,\n"
            f"    int timeout) {{\n"
            "  if (!target) return VASK_CLIENT_BAD_ARGUMENT;\n"
            "  response.Clear();\n"
            "  return target->Request(timeout, VASK_Module_Tovel_schemas(), 0, request.GetNode(), response.GetNode());\n"
            "}\n\n}  // namespace Vask::Tovel_schemas\n")


if __name__ == "__main__":
    main()
