#!/usr/bin/env python3
"""Writes the generated bases of the model records (<Name>_Auto.h and .cpp).

Each record family is described once, in a .records file under Source/Shared/Model/Records;
this script turns every record of every file into a base class with its key enumeration,
Create and Init, getters, undoable setters, collection operations and undo-manager hand-on.

    generate_records.py --output DIR FILE.records...   writes the files that changed
    generate_records.py --list FILE.records...         prints the files it would write

Definition syntax (one statement per line, '#' starts a comment):

    folder Model/Template                  folder of the records that follow (default Model)
    type NAME [cpp=C++TYPE] [include=HDR] [byref] [initial=EXPR]
                                           a value type the fields below may use
    class NAME [include=HDR]               a class used through pointers (default: its
                                           folder's NAME.h)
    record ZLName                          starts a record; its concrete class is ZLName
    declare Field Field ...                member declaration order, when not key order
    Field TYPE [options]                   a value field of a known type
    Field ref CLASS                        a non-owning pointer
    Field owned CLASS                      a shared, owned child
    Field map CLASS item=Item key=EXPR [keytype=string] [needs=CLASS,...]
                                           owned children keyed by EXPR of the child
    Field index CLASS item=Item key=EXPR [undo=argument] [needs=CLASS,...]
                                           non-owned pointers keyed by EXPR of the item
    Field list CLASS item=Item             owned children in insertion order
    Field strings item=Item                a list of texts
Options of single fields: getter=NAME, label="Undo Label", byref, initial=EXPR.

The argument order of Create and the call order of Init follow the record rules:
Create takes the by-value scalars and pointers first, then the by-reference values, owned
children and collections, each group in key order; Init sets the by-reference values,
then the owned children, then scalars and pointers, then collections.
"""

import argparse
import os
import shlex
import sys

BUILTIN_TYPES = {
    # name: (C++ type, byref, include, initial value)
    "Guid": ("FMLibrary::Guid", True, "Library/Guid.h", None),
    "string": ("std::string", True, None, None),
    "bool": ("bool", False, None, "false"),
    "int": ("int", False, None, "0"),
    "int64": ("int64_t", False, None, "0"),
    "longlong": ("long long", False, None, "0"),
    "float": ("float", False, None, "0.0f"),
    "double": ("double", False, None, "0.0"),
    "FMData": ("FMLibrary::FMData", True, "Library/FMData.h", None),
}

COLLECTION_KINDS = ("map", "index", "list", "strings")


class DefinitionError(Exception):
    pass


class ValueType:
    def __init__(self, name, cpp, byref, include, initial):
        self.name = name
        self.cpp = cpp
        self.byref = byref
        self.include = include
        self.initial = initial


class Field:
    def __init__(self, record, key, name, kind):
        self.record = record
        self.key = key
        self.name = name
        self.kind = kind  # value, ref, owned, map, index, list, strings
        self.value_type = None
        self.cls = None
        self.item = None
        self.key_expr = None
        self.key_type = "FMLibrary::Guid"
        self.undo_argument = False
        self.needs = []
        self.getter = None
        self.label = None
        self.byref = False
        self.initial = None

    @property
    def member(self):
        return self.name[0].lower() + self.name[1:]

    @property
    def param(self):
        name = self.member
        return name + "Value" if name in CPP_RESERVED else name

    @property
    def is_collection(self):
        return self.kind in COLLECTION_KINDS

    def cpp_type(self):
        if self.kind == "value":
            return self.value_type.cpp
        if self.kind == "ref":
            return self.cls + "*"
        if self.kind == "owned":
            return "std::shared_ptr<%s>" % self.cls
        raise AssertionError(self.kind)

    def passes_by_ref(self):
        return self.kind == "value" and (self.byref or self.value_type.byref)

    def setter_param(self):
        if self.kind == "owned":
            return "std::shared_ptr<%s> newValue" % self.cls
        if self.passes_by_ref():
            return "const %s& newValue" % self.cpp_type()
        return "%s newValue" % self.cpp_type()

    def getter_decl(self):
        name = self.getter or "Get" + self.name
        if self.kind == "owned":
            return "%s* %s() const { return %s.get(); }" % (self.cls, name, self.member)
        if self.passes_by_ref():
            return "const %s& %s() const { return %s; }" % (self.cpp_type(), name, self.member)
        return "%s %s() const { return %s; }" % (self.cpp_type(), name, self.member)

    def create_param(self):
        if self.kind == "owned":
            return "std::unique_ptr<%s> %s" % (self.cls, self.param)
        if self.kind in ("map", "list"):
            return "std::vector<std::unique_ptr<%s>> %s" % (self.cls, self.param)
        if self.kind == "index":
            return "std::vector<%s*> %s" % (self.cls, self.param)
        if self.kind == "strings":
            return "std::vector<std::string> %s" % self.param
        if self.passes_by_ref():
            return "const %s& %s" % (self.cpp_type(), self.param)
        return "%s %s" % (self.cpp_type(), self.param)

    def create_group(self):
        # 0: by-value scalars and pointers; 1: everything passed by reference or moved in.
        if self.kind == "ref" or (self.kind == "value" and not self.passes_by_ref()):
            return 0
        return 1

    def init_group(self):
        if self.is_collection:
            return 3
        if self.kind == "owned":
            return 1
        if self.passes_by_ref():
            return 0
        return 2

    def undo_label(self):
        return self.label or "%s %s" % (self.record.word, self.name)


CPP_RESERVED = {"default", "class", "new", "delete", "register", "template", "operator", "private",
                "public", "protected", "friend", "union", "struct", "namespace", "this"}


class Record:
    def __init__(self, name, folder, source):
        if not name.startswith("ZL"):
            raise DefinitionError("record %s: names begin with ZL" % name)
        self.name = name
        self.folder = folder
        self.source = source
        self.fields = []
        self.declare = None

    @property
    def word(self):
        return self.name[2:]

    @property
    def base(self):
        return self.name + "_Auto"

    @property
    def keys(self):
        return self.name + "Keys"

    def field(self, name):
        for field in self.fields:
            if field.name == name:
                return field
        raise DefinitionError("record %s has no field %s" % (self.name, name))

    def declared_fields(self):
        if not self.declare:
            return self.fields
        return [self.field(name) for name in self.declare]

    def check(self):
        names = [field.name for field in self.fields]
        for name in names:
            if names.count(name) > 1:
                raise DefinitionError("record %s declares field %s twice" % (self.name, name))
        if self.declare and sorted(self.declare) != sorted(names):
            raise DefinitionError("record %s: 'declare' must list every field once" % self.name)

    def create_fields(self):
        return sorted(self.fields, key=lambda f: (f.create_group(), f.key))

    def init_fields(self):
        return sorted(self.fields, key=lambda f: (f.init_group(), f.key))


class Model:
    def __init__(self):
        self.types = {name: ValueType(name, *info) for name, info in BUILTIN_TYPES.items()}
        self.classes = {}  # class name -> header
        self.records = []


def parse_options(tokens):
    options = {}
    for token in tokens:
        if "=" in token:
            key, value = token.split("=", 1)
            options[key] = value
        else:
            options[token] = True
    return options


def parse_file(model, path):
    folder = "Model"
    record = None
    source = os.path.basename(path)
    with open(path, encoding="utf-8") as handle:
        for number, raw in enumerate(handle, 1):
            where = "%s:%d" % (path, number)
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            try:
                tokens = shlex.split(line)
            except ValueError as error:
                raise DefinitionError("%s: %s" % (where, error))
            head, rest = tokens[0], tokens[1:]
            if head == "folder":
                folder = rest[0]
            elif head == "type":
                options = parse_options(rest[1:])
                model.types[rest[0]] = ValueType(
                    rest[0], options.get("cpp", rest[0]), bool(options.get("byref")),
                    options.get("include"), options.get("initial"))
            elif head == "class":
                options = parse_options(rest[1:])
                model.classes[rest[0]] = options.get("include", "%s/%s.h" % (folder, rest[0]))
            elif head == "record":
                record = Record(rest[0], folder, source)
                model.records.append(record)
                model.classes[record.name] = "%s/%s.h" % (folder, record.name)
            elif record is None:
                raise DefinitionError("%s: field outside a record" % where)
            elif head == "declare":
                record.declare = rest
            else:
                record.fields.append(parse_field(model, record, head, rest, where))
    return model


def parse_field(model, record, name, tokens, where):
    if not tokens:
        raise DefinitionError("%s: field %s has no type" % (where, name))
    kind = tokens[0]
    key = len(record.fields)
    if kind in ("ref", "owned", "map", "index", "list"):
        field = Field(record, key, name, kind)
        field.cls = tokens[1]
        options = parse_options(tokens[2:])
    elif kind == "strings":
        field = Field(record, key, name, kind)
        options = parse_options(tokens[1:])
    else:
        if kind not in model.types:
            raise DefinitionError("%s: unknown type %s" % (where, kind))
        field = Field(record, key, name, "value")
        field.value_type = model.types[kind]
        options = parse_options(tokens[1:])
    field.item = options.pop("item", None)
    field.key_expr = options.pop("key", None)
    if options.pop("keytype", None) == "string":
        field.key_type = "std::string"
    field.undo_argument = options.pop("undo", None) == "argument"
    needs = options.pop("needs", None)
    field.needs = needs.split(",") if needs else []
    field.getter = options.pop("getter", None)
    field.label = options.pop("label", None)
    field.byref = bool(options.pop("byref", False))
    field.initial = options.pop("initial", None)
    if options:
        raise DefinitionError("%s: unknown options %s" % (where, ", ".join(sorted(options))))
    if field.is_collection and not field.item:
        raise DefinitionError("%s: collection %s needs item=" % (where, name))
    if field.kind in ("map", "index") and not field.key_expr:
        raise DefinitionError("%s: keyed collection %s needs key=" % (where, name))
    return field


# ----------------------------------------------------------------------------------------
# Header


def header_includes(record):
    includes = {"Library/FMObservable.h", "Library/FMUndoAccess.h", "Model/ZLXmlCodingProtocol.h"}
    for field in record.fields:
        if field.kind == "value" and field.value_type.include:
            includes.add(field.value_type.include)
        if field.kind in ("map", "index") and field.key_type == "FMLibrary::Guid":
            includes.add("Library/Guid.h")
    return sorted(includes)


def std_includes(record):
    includes = {"<memory>", "<string>"}
    for field in record.fields:
        if field.kind == "value" and field.value_type.cpp == "int64_t":
            includes.add("<cstdint>")
        if field.kind in ("map", "index"):
            includes.add("<map>")
        if field.is_collection or field.kind == "owned":
            includes.add("<vector>")
        if field.kind in ("owned", "map", "list"):
            includes.add("<type_traits>")
    return sorted(includes)


def forward_classes(record):
    names = {record.name}
    for field in record.fields:
        if field.cls:
            names.add(field.cls)
    return sorted(names)


def signature(prefix, params, suffix, indent="    "):
    """prefix(params)suffix on one line when it fits in 100 columns, else one parameter a line."""
    line = "%s%s(%s)%s" % (indent, prefix, ", ".join(params), suffix)
    if len(line) <= 100 or len(params) < 2:
        return [line]
    inner = indent + "    "
    lines = ["%s%s(" % (indent, prefix)]
    lines += ["%s%s," % (inner, param) for param in params[:-1]]
    lines.append("%s%s)%s" % (inner, params[-1], suffix))
    return lines


def unique_overload(name, cls):
    return [
        "    // Takes sole ownership of the new child, also of a class derived from %s." % cls,
        "    template <class Child, class = std::enable_if_t<std::is_convertible_v<Child*, %s*>>>" % cls,
        "    void %s(std::unique_ptr<Child> child) { %s(std::shared_ptr<%s>(std::move(child))); }"
        % (name, name, cls),
    ]


def field_declarations(field):
    lines = []
    if field.kind in ("value", "ref", "owned"):
        lines.append("    %s" % field.getter_decl())
        lines.append("    void Set%s(%s);" % (field.name, field.setter_param()))
        if field.kind == "owned":
            lines += unique_overload("Set" + field.name, field.cls)
    elif field.kind == "map":
        item, cls, key = field.item, field.cls, field.key_type
        lines.append("    const std::map<%s, %s*>& Get%s() const { return %sView; }"
                     % (key, cls, field.name, field.member))
        lines.append("    %s* Get%s(const %s& key) const;" % (cls, item, key))
        lines.append("    void Add%s(std::shared_ptr<%s> child);" % (item, cls))
        lines += unique_overload("Add" + item, cls)
        lines.append("    void Remove%s(%s* child);" % (item, cls))
        lines.append("    // One undo step that brings back the earlier children themselves.")
        lines.append("    void Set%s(std::vector<std::unique_ptr<%s>> children);" % (field.name, cls))
    elif field.kind == "index":
        item, cls, key = field.item, field.cls, field.key_type
        lines.append("    const std::map<%s, %s*>& Get%s() const { return %s; }"
                     % (key, cls, field.name, field.member))
        lines.append("    %s* Get%s(const %s& key) const;" % (cls, item, key))
        lines.append("    void Add%s(%s* item);" % (item, cls))
        lines.append("    // Add%s unless an item is stored under its key already: one search for both."
                     % item)
        lines.append("    // Answers whether it was filed.")
        lines.append("    bool Add%sIfNew(%s* item);" % (item, cls))
        lines.append("    void Remove%s(%s* item);" % (item, cls))
        lines.append("    void Set%s(const std::vector<%s*>& items);" % (field.name, cls))
    elif field.kind == "list":
        item, cls = field.item, field.cls
        lines.append("    const std::vector<%s*>& Get%s() const { return %sView; }"
                     % (cls, field.name, field.member))
        lines.append("    // The index must lie below the list's size.")
        lines.append("    %s* Get%s(size_t index) const { return %sView[index]; }"
                     % (cls, item, field.member))
        lines.append("    void Add%s(std::shared_ptr<%s> child);" % (item, cls))
        lines += unique_overload("Add" + item, cls)
        lines.append("    // Puts the child before the one at the index; an index past the end appends.")
        lines.append("    void Insert%s(size_t index, std::shared_ptr<%s> child);" % (item, cls))
        lines.append("    void Remove%s(%s* child);" % (item, cls))
        lines.append("    // One undo step that brings back the earlier children themselves.")
        lines.append("    void Set%s(std::vector<std::unique_ptr<%s>> children);" % (field.name, cls))
    elif field.kind == "strings":
        item = field.item
        lines.append("    const std::vector<std::string>& Get%s() const { return %s; }"
                     % (field.name, field.member))
        lines.append("    // The index must lie below the list's size.")
        lines.append("    std::string Get%s(size_t index) const { return %s[index]; }"
                     % (item, field.member))
        lines.append("    void Add%s(std::string text);" % item)
        lines.append("    // Puts the text before the one at the index; an index past the end appends.")
        lines.append("    void Insert%s(size_t index, std::string text);" % item)
        lines.append("    void Remove%s(std::string text);" % item)
        lines.append("    void Set%s(const std::vector<std::string>& texts);" % field.name)
    return lines


def protected_declarations(field):
    """Setters for concrete classes: a reader that makes children together with their shared
    owners files the whole map at once, as the collection setter would."""
    if field.kind == "map":
        return ["    void Replace%s(std::map<%s, std::shared_ptr<%s>> children);"
                % (field.name, field.key_type, field.cls)]
    return []


def private_declarations(field):
    """Helpers that undo and the collection setters share."""
    if field.kind == "list":
        return ["    void Replace%s(std::vector<std::shared_ptr<%s>> children);" % (field.name, field.cls),
                "    void Remove%sAt(size_t position);" % field.item]
    if field.kind == "strings":
        return ["    void Remove%sAt(size_t position);" % field.item]
    return []


def member_declarations(field):
    if field.kind == "value":
        # Every member starts from a known value: records must never see stale storage.
        initial = field.initial or field.value_type.initial
        suffix = " = %s" % initial if initial else "{}"
        return ["    %s %s%s;" % (field.value_type.cpp, field.member, suffix)]
    if field.kind == "ref":
        return ["    %s* %s = nullptr;" % (field.cls, field.member)]
    if field.kind == "owned":
        return ["    std::shared_ptr<%s> %s;" % (field.cls, field.member)]
    if field.kind == "map":
        return [
            "    std::map<%s, std::shared_ptr<%s>> %s;" % (field.key_type, field.cls, field.member),
            "    std::map<%s, %s*> %sView;" % (field.key_type, field.cls, field.member),
        ]
    if field.kind == "index":
        return ["    std::map<%s, %s*> %s;" % (field.key_type, field.cls, field.member)]
    if field.kind == "list":
        return [
            "    std::vector<std::shared_ptr<%s>> %s;" % (field.cls, field.member),
            "    std::vector<%s*> %sView;" % (field.cls, field.member),
        ]
    if field.kind == "strings":
        return ["    std::vector<std::string> %s;" % field.member]
    raise AssertionError(field.kind)


def generate_header(model, record):
    r = record
    out = [
        "// Generated by tools/generate_records.py from %s. Do not edit: change the definition." % r.source,
        "#pragma once",
        "",
    ]
    out += ['#include "%s"' % include for include in header_includes(r)]
    out.append("")
    out += ["#include %s" % include for include in std_includes(r)]
    out.append("")
    out.append("namespace FMLibrary {")
    out.append("class FMUndoManager;")
    out.append("}")
    out.append("")
    out += ["class %s;" % name for name in forward_classes(r)]
    out.append("")
    out.append("// Observer keys of %s, one per stored field." % r.name)
    out.append("enum class %s : int {" % r.keys)
    out += ["    %s = %d," % (f.name, f.key) for f in r.fields]
    out.append("};")
    out.append("")
    out.append("// The stored fields of %s. Every setter records its inverse while recording is on" % r.name)
    out.append("// and notifies the field's key; values are never compared, so setting the current")
    out.append("// value is recorded and notified as well.")
    out.append("class %s : public ZLXmlCodingProtocol," % r.base)
    pad = " " * len("class %s : " % r.base)
    out.append("%spublic FMLibrary::FMObservable<%s, %s>," % (pad, r.name, r.keys))
    out.append("%spublic FMLibrary::FMUndoAccess {" % pad)
    out.append("public:")
    create_params = [f.create_param() for f in r.create_fields()]
    out.append("    // A new %s filled through Init: quiet while filling, recording afterwards." % r.name)
    out += signature("static std::unique_ptr<%s> Create" % r.name, create_params, ";")
    out.append("    // Sets every field with recording off, runs FinishInit, then turns recording on.")
    out += signature("void Init", create_params, ";")
    out.append("")
    out.append("    ~%s() override;" % r.base)
    out.append("    %s(const %s&) = delete;" % (r.base, r.base))
    out.append("    %s& operator=(const %s&) = delete;" % (r.base, r.base))
    out.append("")
    for field in r.fields:
        out += field_declarations(field)
        out.append("")
    out.append("    // Stores the manager and hands it to every owned child.")
    out.append("    void SetUndoManager(FMLibrary::FMUndoManager* manager) override;")
    out.append("")
    out.append("    // While off, setters and collection changes record no undo. Readers turn it off")
    out.append("    // while they fill a record and on when they are done.")
    out.append("    bool IsRecordingUndo() const { return recordUndo; }")
    out.append("    void SetRecordUndo(bool on) { recordUndo = on; }")
    out.append("")
    out.append("protected:")
    out.append("    // Empty fields, recording off.")
    out.append("    %s();" % r.base)
    out.append("    // Builds derived state once all fields are set; run by Init only.")
    out.append("    virtual void FinishInit() {}")
    out.append("")
    out.append("    // Concrete classes may write a field directly where a change must stay out of the")
    out.append("    // undo history and unheard (normalising a read value, for example).")
    for field in r.declared_fields():
        out += member_declarations(field)
    out.append("    bool recordUndo = false;")
    replacers = [line for field in r.fields for line in protected_declarations(field)]
    if replacers:
        out.append("")
        out += replacers
    helpers = [line for field in r.fields for line in private_declarations(field)]
    if helpers:
        out.append("")
        out.append("private:")
        out += helpers
    out.append("};")
    out.append("")
    return "\n".join(out)


# ----------------------------------------------------------------------------------------
# Source


def source_includes(model, record):
    headers = {model.classes[record.name]}
    for field in record.fields:
        for name in [field.cls] + field.needs:
            if not name:
                continue
            if name not in model.classes:
                raise DefinitionError("%s.%s: class %s has no header; declare it with 'class'"
                                      % (record.name, field.name, name))
            headers.add(model.classes[name])
    return sorted(headers)


def notify(record, field):
    return "    NotifyObservers(%s::%s);" % (record.keys, field.name)


def register(action, label, indent="    "):
    return ['%sRegisterUndo(%s, "%s");' % (indent, action, label)]


def scalar_setter(record, field):
    r, m = record, field.member
    out = ["void %s::Set%s(%s)" % (r.base, field.name, field.setter_param()), "{"]
    out.append("    if (recordUndo)")
    out += register("[this, previous = %s]() { Set%s(previous); }" % (m, field.name),
                    field.undo_label(), "        ")
    if field.kind == "owned":
        out.append("    %s = std::move(newValue);" % m)
        out.append("    if (%s)" % m)
        out.append("        %s->SetUndoManager(GetUndoManager());" % m)
    else:
        out.append("    %s = newValue;" % m)
    out.append(notify(r, field))
    out.append("}")
    return out


def keyed_getter(record, field, container):
    """Get<Item>(key): the child stored under the key, or null."""
    return ["%s* %s::Get%s(const %s& key) const" % (field.cls, record.base, field.item, field.key_type), "{",
            "    auto found = %s.find(key);" % container,
            "    return found == %s.end() ? nullptr : found->second;" % container, "}", ""]


def keyed_add_find(field):
    """The start of a keyed Add: one walk finds where the key is or would go, so filing the
    child needs no second search; keys that come in order (a file written in key order) go
    in at the end without one."""
    m = field.member
    return ["    auto found = %s.empty() || %s.rbegin()->first < key ? %s.end() : %s.lower_bound(key);"
            % (m, m, m, m),
            "    const bool stored = found != %s.end() && !(key < found->first);" % m]


def keyed_add_undo(field, added):
    """The undo of a keyed Add: remove the child under a new key, or put back the one it replaced."""
    out = ["    if (recordUndo) {",
           "        if (!stored)"]
    out += register("[this, %s]() { Remove%s(%s); }" % (added, field.item, added), "Remove " + field.item,
                    "            ")
    out.append("        else")
    out += register("[this, previous = found->second]() { Add%s(previous); }" % field.item,
                    "Change " + field.item, "            ")
    out.append("    }")
    return out


def keyed_remove_start(record, field, removed):
    """Remove<Item> up to its undo: a child that is not stored under its key is left alone."""
    m = field.member
    return ["void %s::Remove%s(%s* %s)" % (record.base, field.item, field.cls, removed), "{",
            "    auto found = %s.find(%s->%s);" % (m, removed, field.key_expr),
            "    if (found == %s.end())" % m,
            "        return;",
            "    if (recordUndo)"]


def replace_children(record, field, container):
    """Replace<Field>: swaps in the whole collection as one undo step whose inverse puts the
    earlier children themselves back, so their own recorded edits still apply to them."""
    m = field.member
    out = ["void %s::Replace%s(%s children)" % (record.base, field.name, container), "{",
           "    if (recordUndo)"]
    out += register("[this, previous = %s]() { Replace%s(previous); }" % (m, field.name),
                    field.undo_label(), "        ")
    out += ["    %s = std::move(children);" % m,
            "    %sView.clear();" % m]
    if field.kind == "map":
        out += ["    for (auto& [key, child] : %s) {" % m,
                "        %sView.emplace_hint(%sView.end(), key, child.get());" % (m, m)]
    else:
        out += ["    for (auto& child : %s) {" % m,
                "        %sView.push_back(child.get());" % m]
    out += ["        child->SetUndoManager(GetUndoManager());",
            "    }",
            notify(record, field), "}", ""]
    return out


def owned_children_setter(record, field):
    """Set<Field>(children): replaces the owned children through Replace<Field>."""
    m, cls = field.member, field.cls
    out = ["void %s::Set%s(std::vector<std::unique_ptr<%s>> children)" % (record.base, field.name, cls), "{"]
    if field.kind == "map":
        container = "std::map<%s, std::shared_ptr<%s>>" % (field.key_type, cls)
        out += ["    %s replacement;" % container,
                "    for (auto& child : children) {",
                "        %s key = child->%s;" % (field.key_type, field.key_expr),
                "        replacement[key] = std::shared_ptr<%s>(std::move(child));" % cls,
                "    }"]
    else:
        container = "std::vector<std::shared_ptr<%s>>" % cls
        out += ["    %s replacement;" % container,
                "    replacement.reserve(children.size());",
                "    for (auto& child : children)",
                "        replacement.emplace_back(std::move(child));"]
    out += ["    Replace%s(std::move(replacement));" % field.name, "}", ""]
    return out + replace_children(record, field, container)


def map_operations(record, field):
    r, m, item, cls, key = record, field.member, field.item, field.cls, field.key_type
    out = keyed_getter(r, field, m + "View")
    out += ["void %s::Add%s(std::shared_ptr<%s> child)" % (r.base, item, cls), "{",
            "    %s key = child->%s;" % (key, field.key_expr),
            "    %s* raw = child.get();" % cls]
    out += keyed_add_find(field)
    out += keyed_add_undo(field, "raw")
    # The view holds the same keys, so a key past the last one goes at the view's end too.
    out += ["    if (stored) {",
            "        found->second = std::move(child);",
            "        %sView[key] = raw;" % m,
            "    } else {",
            "        const bool last = found == %s.end();" % m,
            "        %s.emplace_hint(found, key, std::move(child));" % m,
            "        %sView.emplace_hint(last ? %sView.end() : %sView.lower_bound(key), key, raw);" % (m, m, m),
            "    }",
            "    raw->SetUndoManager(GetUndoManager());",
            notify(r, field), "}", ""]
    out += keyed_remove_start(r, field, "child")
    out += register("[this, stored = found->second]() { Add%s(stored); }" % item,
                    "Remove " + item, "        ")
    out += ["    %sView.erase(found->first);" % m,
            "    %s.erase(found);" % m,
            notify(r, field), "}", ""]
    out += owned_children_setter(r, field)
    return out


def index_operations(record, field):
    r, m, item, cls, key = record, field.member, field.item, field.cls, field.key_type
    out = keyed_getter(r, field, m)
    out += ["void %s::Add%s(%s* item)" % (r.base, item, cls), "{",
            "    %s key = item->%s;" % (key, field.key_expr)]
    out += keyed_add_find(field)
    out += keyed_add_undo(field, "item")
    out += ["    if (stored)",
            "        found->second = item;",
            "    else",
            "        %s.emplace_hint(found, key, item);" % m,
            notify(r, field), "}", ""]
    out += ["bool %s::Add%sIfNew(%s* item)" % (r.base, item, cls), "{",
            "    %s key = item->%s;" % (key, field.key_expr)]
    out += keyed_add_find(field)
    out += ["    if (stored)",
            "        return false;",
            "    if (recordUndo)"]
    out += register("[this, item]() { Remove%s(item); }" % item, "Remove " + item, "        ")
    out += ["    %s.emplace_hint(found, key, item);" % m,
            notify(r, field), "    return true;", "}", ""]
    restored = "item" if field.undo_argument else "found->second"
    out += keyed_remove_start(r, field, "item")
    out += register("[this, restored = %s]() { Add%s(restored); }" % (restored, item),
                    "Remove " + item, "        ")
    out += ["    %s.erase(found);" % m,
            notify(r, field), "}", ""]
    out += ["void %s::Set%s(const std::vector<%s*>& items)" % (r.base, field.name, cls), "{",
            "    %s.clear();" % m,
            "    for (%s* item : items)" % cls,
            "        Add%s(item);" % item,
            "}"]
    return out


def list_operations(record, field):
    r, m, item, cls = record, field.member, field.item, field.cls
    # Undo works by position, so a removal comes back where it was and a list that holds
    # one child twice is restored exactly.
    out = []
    out += ["void %s::Add%s(std::shared_ptr<%s> child)" % (r.base, item, cls), "{",
            "    Insert%s(%sView.size(), std::move(child));" % (item, m), "}", ""]
    out += ["void %s::Insert%s(size_t index, std::shared_ptr<%s> child)" % (r.base, item, cls), "{",
            "    index = std::min(index, %sView.size());" % m,
            "    %s* raw = child.get();" % cls,
            "    if (recordUndo)"]
    out += register("[this, index]() { Remove%sAt(index); }" % item, "Remove " + item, "        ")
    out += ["    %s.insert(%s.begin() + index, std::move(child));" % (m, m),
            "    %sView.insert(%sView.begin() + index, raw);" % (m, m),
            "    raw->SetUndoManager(GetUndoManager());",
            notify(r, field), "}", ""]
    out += ["void %s::Remove%s(%s* child)" % (r.base, item, cls), "{",
            "    auto found = std::find(%sView.begin(), %sView.end(), child);" % (m, m),
            "    if (found != %sView.end())" % m,
            "        Remove%sAt(static_cast<size_t>(found - %sView.begin()));" % (item, m), "}", ""]
    out += ["void %s::Remove%sAt(size_t position)" % (r.base, item), "{",
            "    if (position >= %sView.size())" % m,
            "        return;",
            "    if (recordUndo)"]
    out += register("[this, position, stored = %s[position]]() { Insert%s(position, stored); }" % (m, item),
                    "Remove " + item, "        ")
    out += ["    %sView.erase(%sView.begin() + position);" % (m, m),
            "    %s.erase(%s.begin() + position);" % (m, m),
            notify(r, field), "}", ""]
    out += owned_children_setter(r, field)
    return out


def strings_operations(record, field):
    r, m, item = record, field.member, field.item
    out = []
    out += ["void %s::Add%s(std::string text)" % (r.base, item), "{",
            "    Insert%s(%s.size(), std::move(text));" % (item, m), "}", ""]
    out += ["void %s::Insert%s(size_t index, std::string text)" % (r.base, item), "{",
            "    index = std::min(index, %s.size());" % m,
            "    if (recordUndo)"]
    out += register("[this, index]() { Remove%sAt(index); }" % item, "Remove " + item, "        ")
    out += ["    %s.insert(%s.begin() + index, std::move(text));" % (m, m),
            notify(r, field), "}", ""]
    out += ["void %s::Remove%s(std::string text)" % (r.base, item), "{",
            "    auto found = std::find(%s.begin(), %s.end(), text);" % (m, m),
            "    if (found != %s.end())" % m,
            "        Remove%sAt(static_cast<size_t>(found - %s.begin()));" % (item, m), "}", ""]
    out += ["void %s::Remove%sAt(size_t position)" % (r.base, item), "{",
            "    if (position >= %s.size())" % m,
            "        return;",
            "    if (recordUndo)"]
    out += register("[this, position, text = %s[position]]() { Insert%s(position, text); }" % (m, item),
                    "Remove " + item, "        ")
    out += ["    %s.erase(%s.begin() + position);" % (m, m),
            notify(r, field), "}", ""]
    out += ["void %s::Set%s(const std::vector<std::string>& texts)" % (r.base, field.name), "{",
            "    %s = texts;" % m, "}"]
    return out


def init_call(field):
    p = field.param
    if field.kind in ("owned", "map", "list"):
        return "    Set%s(std::move(%s));" % (field.name, p)
    return "    Set%s(%s);" % (field.name, p)


def generate_source(model, record):
    r = record
    out = [
        "// Generated by tools/generate_records.py from %s. Do not edit: change the definition." % r.source,
        '#include "%s/%s.h"' % (r.folder, r.base),
        "",
    ]
    out += ['#include "%s"' % header for header in source_includes(model, r)]
    out += ["", "#include <algorithm>", "#include <utility>", ""]

    out += ["%s::%s() = default;" % (r.base, r.base), "",
            "%s::~%s() = default;" % (r.base, r.base), ""]

    params = [f.create_param() for f in r.create_fields()]
    args = [("std::move(%s)" % f.param) if f.kind in ("owned", "map", "list", "index", "strings")
            else f.param for f in r.create_fields()]
    out += signature("std::unique_ptr<%s> %s::Create" % (r.name, r.base), params, "", "")
    out += ["{", "    auto record = std::make_unique<%s>();" % r.name]
    out += signature("record->%s::Init" % r.base, args, ";")
    out += ["    return record;", "}", ""]
    out += signature("void %s::Init" % r.base, params, "", "")
    out += ["{", "    recordUndo = false;"]
    out += [init_call(f) for f in r.init_fields()]
    out += ["    FinishInit();", "    recordUndo = true;", "}", ""]

    for field in r.fields:
        if field.kind in ("value", "ref", "owned"):
            out += scalar_setter(r, field)
        elif field.kind == "map":
            out += map_operations(r, field)
        elif field.kind == "index":
            out += index_operations(r, field)
        elif field.kind == "list":
            out += list_operations(r, field)
        elif field.kind == "strings":
            out += strings_operations(r, field)
        out.append("")

    out += ["void %s::SetUndoManager(FMLibrary::FMUndoManager* manager)" % r.base, "{",
            "    FMUndoAccess::SetUndoManager(manager);"]
    for field in r.fields:
        m = field.member
        if field.kind == "owned":
            out += ["    if (%s)" % m, "        %s->SetUndoManager(manager);" % m]
        elif field.kind == "map":
            out += ["    for (auto& entry : %s)" % m, "        entry.second->SetUndoManager(manager);"]
        elif field.kind == "list":
            out += ["    for (auto& child : %s)" % m, "        child->SetUndoManager(manager);"]
    out += ["}", ""]
    return "\n".join(out)


# ----------------------------------------------------------------------------------------


def outputs(model):
    files = []
    for record in model.records:
        folder = record.folder
        files.append(("%s/%s.h" % (folder, record.base), record, generate_header))
        files.append(("%s/%s.cpp" % (folder, record.base), record, generate_source))
    return files


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as handle:
            if handle.read() == text:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    temporary = path + ".tmp"
    with open(temporary, "w", encoding="utf-8") as handle:
        handle.write(text)
    os.replace(temporary, path)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--output", help="folder that receives Model/..._Auto.h and .cpp")
    parser.add_argument("--list", action="store_true", help="print the files that would be written")
    parser.add_argument("definitions", nargs="+")
    options = parser.parse_args(argv)

    model = Model()
    try:
        for path in options.definitions:
            parse_file(model, path)
        seen = set()
        for record in model.records:
            if record.name in seen:
                raise DefinitionError("record %s is defined twice" % record.name)
            seen.add(record.name)
            record.check()
        files = outputs(model)
        if options.list:
            print(";".join(name for name, _, _ in files))
            return 0
        if not options.output:
            parser.error("--output is required unless --list is given")
        for name, record, generate in files:
            text = generate(model, record)
            write_if_changed(os.path.join(options.output, name), text)
    except DefinitionError as error:
        print("generate_records.py: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
