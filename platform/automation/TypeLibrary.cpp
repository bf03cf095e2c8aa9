/*
 * Answers lookups over the type library's tables, checks the tables for consistency, and prints
 * them as IDL-like text. Each lookup is a linear scan that returns the first match in list order,
 * matching GUIDs exactly and names without regard to case. MemberInfo::accepts is the one rule for
 * which row serves an invocation, and validate uses it to find DISPID clashes. The format
 * functions nest: formatTypeLibrary calls formatInterface, which calls formatMember, which calls
 * formatParam and formatType.
 */
#include "TypeLibrary.h"

#include <QSet>

namespace platform::automation {

// PropertyGetPut and PropertyPutGet rows count as both getter and setter.
bool MemberInfo::hasGet() const
{
    return kind == MemberKind::PropertyGet || kind == MemberKind::PropertyGetPut
        || kind == MemberKind::PropertyPutGet;
}

bool MemberInfo::hasPut() const
{
    return kind == MemberKind::PropertyPut || kind == MemberKind::PropertyGetPut
        || kind == MemberKind::PropertyPutGet;
}

// Methods and getters both answer Method and PropertyGet, so a property get finds a Method row and
// a call finds a getter. Only setter rows answer PropertyPut. Event rows answer neither, so they
// are never found by find.
bool MemberInfo::accepts(InvokeKind invoke) const
{
    switch (invoke) {
    case InvokeKind::PropertyPut:
        return hasPut();
    case InvokeKind::Method:
    case InvokeKind::PropertyGet:
        return kind == MemberKind::Method || hasGet();
    }
    // Reached only for a value outside the enum.
    return false;
}

// Counts parameters without the Optional flag; for example, (required, required, optional) gives
// 2.
int MemberInfo::requiredParamCount() const
{
    int count = 0;
    for (const ParamInfo &param : params) {
        if (!param.isOptional())
            ++count;
    }
    return count;
}

// A PropertyGetPut row matches both a get and a put of its DISPID. With separate get and put rows,
// the kind picks one of them.
const MemberInfo *InterfaceInfo::find(DispId id, InvokeKind kind) const
{
    for (const MemberInfo &member : members) {
        if (member.dispId == id && member.accepts(kind))
            return &member;
    }
    return nullptr;
}

const MemberInfo *InterfaceInfo::findById(DispId id) const
{
    for (const MemberInfo &member : members) {
        if (member.dispId == id)
            return &member;
    }
    return nullptr;
}

// Returns the DISPID of the first row with the name in slot order.
std::optional<DispId> InterfaceInfo::idOfName(QStringView name) const
{
    for (const MemberInfo &member : members) {
        if (name.compare(member.name, Qt::CaseInsensitive) == 0)
            return member.dispId;
    }
    return std::nullopt;
}

// The earlier member wins when two names share a value. An unknown value gives an empty string.
QString EnumInfo::nameOf(std::int32_t value) const
{
    for (const EnumMember &member : members) {
        if (member.value == value)
            return member.name;
    }
    return {};
}

std::optional<std::int32_t> EnumInfo::valueOf(QStringView name) const
{
    for (const EnumMember &member : members) {
        if (name.compare(member.name, Qt::CaseInsensitive) == 0)
            return member.value;
    }
    return std::nullopt;
}

const InterfaceInfo *TypeLibrary::findInterface(QStringView name) const
{
    for (const InterfaceInfo &interface : interfaces) {
        if (name.compare(interface.name, Qt::CaseInsensitive) == 0)
            return &interface;
    }
    return nullptr;
}

const InterfaceInfo *TypeLibrary::findInterface(const Guid &iid) const
{
    for (const InterfaceInfo &interface : interfaces) {
        if (interface.iid == iid)
            return &interface;
    }
    return nullptr;
}

const EnumInfo *TypeLibrary::findEnum(QStringView name) const
{
    for (const EnumInfo &info : enums) {
        if (name.compare(info.name, Qt::CaseInsensitive) == 0)
            return &info;
    }
    return nullptr;
}

const CoClassInfo *TypeLibrary::findCoClass(QStringView name) const
{
    for (const CoClassInfo &coclass : coclasses) {
        if (name.compare(coclass.name, Qt::CaseInsensitive) == 0)
            return &coclass;
    }
    return nullptr;
}

const CoClassInfo *TypeLibrary::findCoClass(const Guid &clsid) const
{
    for (const CoClassInfo &coclass : coclasses) {
        if (coclass.clsid == clsid)
            return &coclass;
    }
    return nullptr;
}

// Classes without a ProgID are skipped, so an empty query matches none of them.
const CoClassInfo *TypeLibrary::findCoClassByProgId(QStringView progId) const
{
    for (const CoClassInfo &coclass : coclasses) {
        if (!coclass.progId.isEmpty() && progId.compare(coclass.progId, Qt::CaseInsensitive) == 0)
            return &coclass;
    }
    return nullptr;
}

namespace {

// Tells whether a default value suits a parameter's basic type. A Variant parameter takes any
// value, a Void one takes none, and the others need the same type.
bool defaultFits(const Variant &value, VarType type)
{
    switch (type) {
    case VarType::Void:
        return false;
    case VarType::Bool:
        return value.type() == Variant::Type::Bool;
    case VarType::Int16:
        return value.type() == Variant::Type::Int16;
    case VarType::Int32:
        return value.type() == Variant::Type::Int32;
    case VarType::Text:
        return value.type() == Variant::Type::Text;
    case VarType::Variant:
        return true;
    case VarType::Object:
        return value.type() == Variant::Type::Object;
    }
    return false;
}

} // namespace

// Collects every fault instead of stopping at the first. Enums are checked first, then interfaces,
// then classes.
QStringList TypeLibrary::validate() const
{
    QStringList faults;
    // Seeding the set with libid makes any enum, interface or class that reuses the library's own
    // GUID a duplicate.
    QSet<Guid> guids { libid };
    QSet<QString> names;
    auto checkGuid = [&](const Guid &guid, const QString &owner) {
        // A null GUID is reported as missing and never as a duplicate, even when several share it,
        // because isNull is tested first.
        if (guid.isNull())
            faults << owner + QStringLiteral(": no GUID");
        else if (guids.contains(guid))
            faults << owner + QStringLiteral(": GUID ") + guid.toString() + QStringLiteral(" used twice");
        guids.insert(guid);
    };
    // Enum, interface and class names share one lower-cased set, so an enum Units and an interface
    // UNITS clash. Member names are not checked here.
    auto checkName = [&](const QString &name) {
        if (names.contains(name.toLower()))
            faults << name + QStringLiteral(": name used twice");
        names.insert(name.toLower());
    };
    // Only named types are checked. A named Int32 must be an enum of the library. A named Object
    // must be IUnknown, IDispatch or one of the library's interfaces; the interface lookup ignores
    // case, but the two built-in names must match exactly.
    auto checkType = [&](const TypeRef &type, const QString &owner) {
        if (type.name.isEmpty())
            return;
        if (type.type == VarType::Int32 && !findEnum(type.name))
            faults << owner + QStringLiteral(": unknown enum ") + type.name;
        if (type.type == VarType::Object && type.name != QLatin1String("IUnknown")
            && type.name != QLatin1String("IDispatch") && !findInterface(type.name))
            faults << owner + QStringLiteral(": unknown interface ") + type.name;
    };

    for (const EnumInfo &info : enums) {
        checkGuid(info.guid, info.name);
        checkName(info.name);
    }
    for (const InterfaceInfo &interface : interfaces) {
        checkGuid(interface.iid, interface.name);
        checkName(interface.name);
        QSet<quint64> served;
        for (const MemberInfo &member : interface.members) {
            const QString owner = interface.name + u'.' + member.name;
            // PropertyGet is not tested because accepts treats it like Method. So a getter row and
            // a method row with the same DISPID clash.
            for (InvokeKind kind : { InvokeKind::Method, InvokeKind::PropertyPut }) {
                if (!member.accepts(kind))
                    continue;
                // Packs the DISPID and invoke kind into one key. The DISPID's 32 unsigned bits are
                // shifted left by 2, which keeps negative ids distinct, and the kind (0 for
                // Method, 2 for PropertyPut) fills the low bits. For example, DISPID 5 as a put
                // gives 20 | 2 = 22.
                const quint64 slot = quint64(quint32(member.dispId)) << 2 | quint64(kind);
                if (served.contains(slot))
                    faults << owner + QStringLiteral(": DISPID served twice");
                served.insert(slot);
            }
            if (member.kind == MemberKind::Event && interface.kind != InterfaceKind::DispatchOnly)
                faults << owner + QStringLiteral(": events belong to dispatch-only interfaces");
            if (member.isProperty() && member.type.type == VarType::Void)
                faults << owner + QStringLiteral(": property without a type");
            checkType(member.type, owner);
            // Once an optional parameter is seen, each later required one is reported. For
            // example, (optional a, required b, required c) gives two faults.
            bool optionalSeen = false;
            for (const ParamInfo &param : member.params) {
                const QString paramOwner = owner + u'(' + param.name + u')';
                checkType(param.type, paramOwner);
                if (param.type.type == VarType::Void)
                    faults << paramOwner + QStringLiteral(": parameter without a type");
                if (param.isOptional())
                    optionalSeen = true;
                else if (optionalSeen)
                    faults << paramOwner + QStringLiteral(": required after optional");
                // A default value is allowed only on an optional parameter, and it must fit the
                // parameter's basic type.
                if (param.defaultValue
                    && (!param.isOptional() || !defaultFits(*param.defaultValue, param.type.type)))
                    faults << paramOwner + QStringLiteral(": default value does not fit");
            }
        }
    }
    // The default and source interface names may be empty. Names that are given are looked up
    // without regard to case.
    for (const CoClassInfo &coclass : coclasses) {
        checkGuid(coclass.clsid, coclass.name);
        checkName(coclass.name);
        if (!coclass.defaultInterface.isEmpty() && !findInterface(coclass.defaultInterface))
            faults << coclass.name + QStringLiteral(": unknown interface ") + coclass.defaultInterface;
        if (!coclass.sourceInterface.isEmpty() && !findInterface(coclass.sourceInterface))
            faults << coclass.name + QStringLiteral(": unknown interface ") + coclass.sourceInterface;
    }
    return faults;
}

// Named types print their name, with a trailing * for interfaces: object("IFoo") gives IFoo* and
// enumeration("Units") gives Units. Unnamed types print their IDL name, and an unnamed Object
// prints as IDispatch*.
QString formatType(const TypeRef &type)
{
    if (!type.name.isEmpty())
        return type.type == VarType::Object ? type.name + u'*' : type.name;
    switch (type.type) {
    case VarType::Void:
        return QStringLiteral("void");
    case VarType::Bool:
        return QStringLiteral("VARIANT_BOOL");
    case VarType::Int16:
        return QStringLiteral("short");
    case VarType::Int32:
        return QStringLiteral("long");
    case VarType::Text:
        return QStringLiteral("BSTR");
    case VarType::Variant:
        return QStringLiteral("VARIANT");
    case VarType::Object:
        return QStringLiteral("IDispatch*");
    }
    return {};
}

namespace {

// DISPIDs from -65535 to 65535 print in decimal, such as -552. Others print as their 32-bit
// pattern in eight upper-case hex digits, such as 0x60030011, or 0xFFFF0000 for -65536.
QString formatDispId(DispId id)
{
    if (id >= 0 && id <= 0xFFFF)
        return QString::number(id);
    if (id < 0 && id >= -0xFFFF)
        return QString::number(id);
    return QStringLiteral("0x") + QStringLiteral("%1").arg(quint32(id), 8, 16, QLatin1Char('0')).toUpper();
}

// Backslashes are doubled before quotes are escaped; in the other order, the backslash added
// before each quote would be doubled as well. For example, a"b becomes "a\"b".
QString quoted(const QString &text)
{
    QString escaped = text;
    escaped.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\""));
    return u'"' + escaped + u'"';
}

// Attributes keep the order in, out, optional, defaultvalue. A by-reference parameter gets a *
// after its type, so an in/out BSTR Name prints as [in, out] BSTR* Name.
QString formatParam(const ParamInfo &param)
{
    QStringList attributes;
    if (param.flags & In)
        attributes << QStringLiteral("in");
    if (param.flags & Out)
        attributes << QStringLiteral("out");
    if (param.isOptional())
        attributes << QStringLiteral("optional");
    if (param.defaultValue)
        attributes << QStringLiteral("defaultvalue(%1)").arg(param.defaultValue->toLiteral());
    QString type = formatType(param.type);
    if (param.isByRef())
        type += u'*';
    return u'[' + attributes.join(QLatin1String(", ")) + QLatin1String("] ") + type + u' ' + param.name;
}

} // namespace

// A row prints as propput only when the put slot is asked for and the row has a setter. Otherwise
// it prints as propget if it has a getter, and as a plain method if it has neither.
QString formatMember(const MemberInfo &member, InvokeKind slot)
{
    QStringList attributes { QStringLiteral("id(%1)").arg(formatDispId(member.dispId)) };
    const bool put = slot == InvokeKind::PropertyPut && member.hasPut();
    const bool get = !put && member.hasGet();
    if (get)
        attributes << QStringLiteral("propget");
    if (put)
        attributes << QStringLiteral("propput");
    if (member.flags & Hidden)
        attributes << QStringLiteral("hidden");
    if (member.flags & Restricted)
        attributes << QStringLiteral("restricted");
    if (!member.help.isEmpty())
        attributes << QStringLiteral("helpstring(%1)").arg(quoted(member.help));

    QStringList params;
    for (const ParamInfo &param : member.params)
        params << formatParam(param);
    QString result = formatType(member.type);
    // A setter returns void and takes the value as a last [in] parameter named rhs, after any
    // index parameters. For example, a BSTR Caption put with DISPID 1 prints as [id(1), propput]
    // void Caption([in] BSTR rhs).
    if (put) {
        params << QStringLiteral("[in] %1 rhs").arg(formatType(member.type));
        result = QStringLiteral("void");
    }
    return u'[' + attributes.join(QLatin1String(", ")) + QLatin1String("] ") + result + u' ' + member.name
        + u'(' + params.join(QLatin1String(", ")) + u')';
}

QString formatInterface(const InterfaceInfo &interface)
{
    QStringList attributes { QStringLiteral("uuid(%1)").arg(interface.iid.toString().mid(1, 36)) };
    if (interface.kind == InterfaceKind::Dual)
        attributes << QStringLiteral("dual");
    if (interface.flags & HiddenInterface)
        attributes << QStringLiteral("hidden");
    if (interface.flags & NonExtensible)
        attributes << QStringLiteral("nonextensible");
    if (interface.flags & OleAutomation)
        attributes << QStringLiteral("oleautomation");
    if (!interface.help.isEmpty())
        attributes << QStringLiteral("helpstring(%1)").arg(quoted(interface.help));
    // Dual interfaces print as interface and dispatch-only ones as dispinterface.
    QString text = QStringLiteral("    [%1]\n    %2 %3\n    {\n")
                       .arg(attributes.join(QLatin1String(", ")),
                           interface.kind == InterfaceKind::Dual ? QStringLiteral("interface")
                                                                 : QStringLiteral("dispinterface"),
                           interface.name);
    // A combined row prints as two lines, in the slot order its kind names. Getters, methods and
    // events print once, through the Method slot.
    for (const MemberInfo &member : interface.members) {
        switch (member.kind) {
        case MemberKind::PropertyGetPut:
            text += QLatin1String("        ") + formatMember(member, InvokeKind::PropertyGet)
                + QLatin1String(";\n");
            text += QLatin1String("        ") + formatMember(member, InvokeKind::PropertyPut)
                + QLatin1String(";\n");
            break;
        case MemberKind::PropertyPutGet:
            text += QLatin1String("        ") + formatMember(member, InvokeKind::PropertyPut)
                + QLatin1String(";\n");
            text += QLatin1String("        ") + formatMember(member, InvokeKind::PropertyGet)
                + QLatin1String(";\n");
            break;
        case MemberKind::PropertyPut:
            text += QLatin1String("        ") + formatMember(member, InvokeKind::PropertyPut)
                + QLatin1String(";\n");
            break;
        default:
            text += QLatin1String("        ") + formatMember(member, InvokeKind::Method)
                + QLatin1String(";\n");
        }
    }
    return text + QLatin1String("    };\n");
}

// Prints enums, then interfaces, then classes, each followed by a blank line, inside one library
// block.
QString formatTypeLibrary(const TypeLibrary &library)
{
    QStringList attributes { QStringLiteral("uuid(%1)").arg(library.libid.toString().mid(1, 36)),
        QStringLiteral("version(%1.%2)").arg(library.majorVersion).arg(library.minorVersion) };
    if (!library.help.isEmpty())
        attributes << QStringLiteral("helpstring(%1)").arg(quoted(library.help));
    QString text
        = QStringLiteral("[%1]\nlibrary %2\n{\n").arg(attributes.join(QLatin1String(", ")), library.name);
    for (const EnumInfo &info : library.enums) {
        text += QStringLiteral("    [uuid(%1)]\n    enum %2\n    {\n")
                    .arg(info.guid.toString().mid(1, 36), info.name);
        // Every enum member except the last is followed by a comma.
        for (qsizetype i = 0; i < info.members.size(); ++i) {
            text += QStringLiteral("        %1 = %2%3\n")
                        .arg(info.members[i].name)
                        .arg(info.members[i].value)
                        .arg(i + 1 < info.members.size() ? QStringLiteral(",") : QString());
        }
        text += QLatin1String("    };\n\n");
    }
    for (const InterfaceInfo &interface : library.interfaces)
        text += formatInterface(interface) + u'\n';
    for (const CoClassInfo &coclass : library.coclasses) {
        QStringList classAttributes { QStringLiteral("uuid(%1)").arg(coclass.clsid.toString().mid(1, 36)) };
        if (coclass.kind == CoClassKind::Control)
            classAttributes << QStringLiteral("control");
        if (coclass.kind == CoClassKind::PropertyPage)
            classAttributes << QStringLiteral("propertypage");
        // noncreatable marks a class that clients may not create through the registry.
        if (!coclass.creatable)
            classAttributes << QStringLiteral("noncreatable");
        if (!coclass.progId.isEmpty())
            classAttributes << QStringLiteral("progid(%1)").arg(quoted(coclass.progId));
        if (!coclass.help.isEmpty())
            classAttributes << QStringLiteral("helpstring(%1)").arg(quoted(coclass.help));
        text += QStringLiteral("    [%1]\n    coclass %2\n    {\n")
                    .arg(classAttributes.join(QLatin1String(", ")), coclass.name);
        // The default interface and the event source are listed only when they are named.
        if (!coclass.defaultInterface.isEmpty())
            text += QStringLiteral("        [default] interface %1;\n").arg(coclass.defaultInterface);
        if (!coclass.sourceInterface.isEmpty())
            text += QStringLiteral("        [default, source] dispinterface %1;\n")
                        .arg(coclass.sourceInterface);
        text += QLatin1String("    };\n\n");
    }
    return text + QLatin1String("}\n");
}

} // namespace platform::automation
