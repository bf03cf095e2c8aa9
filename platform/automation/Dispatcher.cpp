/*
 * Dispatcher keeps a hash of handlers keyed by DISPID and slot kind, filled by the bind family and
 * checked against the interface table. invoke checks a call against the member's row and builds
 * Arguments from converted values and defaults. It then runs the handler, copies by-reference
 * arguments back and converts the result. DispatchObject forwards its invoke here, passing itself
 * as self, so shared handlers reach the instance called.
 */
#include "Dispatcher.h"

#include "AutomationError.h"

#include <stdexcept>

namespace platform::automation {

namespace {

// The value an omitted optional parameter gets when it declares no default. Bool gets false, Int16
// and Int32 get zero, Text gets an empty string and Object gets Nothing. Void and Variant get a
// default-constructed Variant.
Variant emptyOf(VarType type)
{
    switch (type) {
    case VarType::Bool:
        return Variant(false);
    case VarType::Int16:
        return Variant(std::int16_t(0));
    case VarType::Int32:
        return Variant(std::int32_t(0));
    case VarType::Text:
        return Variant(QString());
    case VarType::Object:
        return Variant::nothing();
    case VarType::Void:
    case VarType::Variant:
        break;
    }
    return {};
}

// The kind a handler is kept under: gets and method calls are one to a caller, so the
// row decides which of the two it is.
InvokeKind slotKind(const MemberInfo &member, InvokeKind kind)
{
    if (kind == InvokeKind::PropertyPut)
        return InvokeKind::PropertyPut;
    return member.kind == MemberKind::Method ? InvokeKind::Method : InvokeKind::PropertyGet;
}

// Labels for unboundMembers: "Name (get)", "Name (put)", or the bare name for a method.
QString slotName(const MemberInfo &member, InvokeKind kind)
{
    switch (kind) {
    case InvokeKind::PropertyGet:
        return member.name + QStringLiteral(" (get)");
    case InvokeKind::PropertyPut:
        return member.name + QStringLiteral(" (put)");
    case InvokeKind::Method:
        break;
    }
    return member.name;
}

} // namespace

Arguments::Arguments(QList<Variant> values, QList<bool> given)
    : m_values(std::move(values))
    , m_given(std::move(given))
{
}

bool Arguments::isGiven(int index) const
{
    // An index outside the parameters reads as not given rather than failing.
    return index >= 0 && index < m_given.size() && m_given[index];
}

Variant &Arguments::operator[](int index)
{
    return m_values[index];
}

const Variant &Arguments::operator[](int index) const
{
    return m_values[index];
}

Dispatcher::Dispatcher(const TypeLibrary &library, QStringView interfaceName, QString source)
    : m_library(&library)
    , m_interface(library.findInterface(interfaceName))
    , m_source(source.isEmpty() ? library.name : std::move(source))
{
    if (!m_interface)
        throw std::invalid_argument(
            "no interface " + interfaceName.toString().toStdString() + " in the type library");
}

quint64 Dispatcher::key(DispId id, InvokeKind kind)
{
    // The DISPID's 32 bits sit above the two low bits that hold the kind, so one DISPID bound as
    // get and as put lands on two keys. DISPID 5 with a kind whose value is 1 gives 5 << 2 | 1 =
    // 21. The quint32 cast keeps negative DISPIDs within those 32 bits.
    return quint64(quint32(id)) << 2 | quint64(kind);
}

void Dispatcher::bind(DispId id, InvokeKind kind, Handler handler)
{
    const MemberInfo *member = m_interface->find(id, kind);
    if (!member || member->kind == MemberKind::Event)
        throw std::invalid_argument(
            QStringLiteral("%1 has no member %2 to bind").arg(m_interface->name).arg(id).toStdString());
    // The key uses slotKind, so a handler bound on a method row is stored under Method, where
    // invoke looks for a get or a call of that row.
    m_handlers.insert(key(id, slotKind(*member, kind)), std::move(handler));
}

void Dispatcher::bindGet(DispId id, std::function<Variant()> getter)
{
    bind(id, InvokeKind::PropertyGet,
        [getter = std::move(getter)](Dispatch &, Arguments &) { return getter(); });
}

void Dispatcher::bindPut(DispId id, std::function<void(const Variant &)> setter)
{
    bind(id, InvokeKind::PropertyPut, [setter = std::move(setter)](Dispatch &, Arguments &args) {
        // The new value is the last element because invoke appends it after the parameters.
        setter(args[args.count() - 1]);
        return Variant();
    });
}

void Dispatcher::bindMethod(DispId id, std::function<Variant(Arguments &)> method)
{
    bind(id, InvokeKind::Method,
        [method = std::move(method)](Dispatch &, Arguments &args) { return method(args); });
}

QStringList Dispatcher::unboundMembers() const
{
    QStringList unbound;
    // Each non-event member has one slot per kind it supports (method, get, put). A slot is listed
    // when no handler sits under its key.
    for (const MemberInfo &member : m_interface->members) {
        if (member.kind == MemberKind::Event)
            continue;
        QList<InvokeKind> kinds;
        if (member.kind == MemberKind::Method)
            kinds << InvokeKind::Method;
        if (member.hasGet())
            kinds << InvokeKind::PropertyGet;
        if (member.hasPut())
            kinds << InvokeKind::PropertyPut;
        for (InvokeKind kind : kinds) {
            if (!m_handlers.contains(key(member.dispId, kind)))
                unbound << slotName(member, kind);
        }
    }
    return unbound;
}

Variant Dispatcher::invoke(Dispatch &self, DispId id, InvokeKind kind, QList<Variant> &args) const
{
    const MemberInfo *member = m_interface->find(id, kind);
    if (!member || member->kind == MemberKind::Event) {
        // When the exact kind is missing, findById tells a property used the wrong way from an
        // unknown id. A put on a member with a getter reports PropertyReadOnly, and a get or call
        // on one with a setter reports PropertyWriteOnly. Anything else is MemberNotFound.
        const MemberInfo *any = m_interface->findById(id);
        if (any && any->hasGet() && kind == InvokeKind::PropertyPut)
            throw AutomationError::standard(errors::PropertyReadOnly, m_source);
        if (any && any->hasPut() && kind != InvokeKind::PropertyPut)
            throw AutomationError::standard(errors::PropertyWriteOnly, m_source);
        throw AutomationError::standard(errors::MemberNotFound, m_source);
    }

    const bool put = kind == InvokeKind::PropertyPut;
    if (put && args.isEmpty())
        throw AutomationError::standard(errors::WrongArgumentCount, m_source);
    // For a put, the elements before the value are index arguments. A put with two args on a
    // property with one index parameter has given 1.
    const qsizetype given = put ? args.size() - 1 : args.size();
    if (given > member->params.size())
        throw AutomationError::standard(errors::WrongArgumentCount, m_source);
    // With 3 params of which 1 is required, given 0 raises ArgumentNotOptional and given 4 raises
    // WrongArgumentCount.
    if (given < member->requiredParamCount())
        throw AutomationError::standard(errors::ArgumentNotOptional, m_source);

    // A copy, so that a handler which rebinds members while it runs stays intact.
    const Handler handler = m_handlers.value(key(id, slotKind(*member, kind)));
    // This check comes after the count checks, so a bad count on an unbound slot reports the count
    // error.
    if (!handler)
        throw AutomationError::standard(errors::ActionNotSupported, m_source);

    QList<Variant> values;
    QList<bool> givenFlags;
    try {
        // Arguments gets one entry per declared parameter whatever the caller passed, so a handler
        // may index every parameter; a put value follows at count() - 1.
        for (qsizetype i = 0; i < member->params.size(); ++i) {
            const ParamInfo &param = member->params[i];
            if (i < given) {
                values << args[i].convertedTo(param.type.type);
                givenFlags << true;
            } else {
                // A declared default wins over the type's empty value.
                values << (param.defaultValue ? *param.defaultValue : emptyOf(param.type.type));
                givenFlags << false;
            }
        }
        if (put) {
            values << args.last().convertedTo(member->type.type);
            givenFlags << true;
        }
    } catch (const AutomationError &error) {
        // A conversion failure is the caller's, reported as coming from this object.
        throw AutomationError(error.number(), m_source, error.description());
    }

    Arguments arguments(std::move(values), std::move(givenFlags));
    Variant result;
    try {
        result = handler(self, arguments);
    } catch (const AutomationError &) {
        throw;
    } catch (const std::exception &error) {
        throw AutomationError(errors::AutomationFailure, m_source, QString::fromLocal8Bit(error.what()));
    }

    // Only by-reference positions the caller supplied are written back, since defaults have no
    // slot in args. A value that does not convert back to the declared type is returned as the
    // handler left it rather than failing the call.
    for (qsizetype i = 0; i < given; ++i) {
        const ParamInfo &param = member->params[i];
        if (!param.isByRef())
            continue;
        try {
            args[i] = arguments[int(i)].convertedTo(param.type.type);
        } catch (const AutomationError &) {
            args[i] = arguments[int(i)];
        }
    }
    // A put or a Void member returns an empty Variant, whatever the handler returned.
    if (put || member->type.type == VarType::Void)
        return {};
    try {
        // A result that does not convert is reported with this object's source, as argument
        // failures are.
        return result.convertedTo(member->type.type);
    } catch (const AutomationError &error) {
        throw AutomationError(error.number(), m_source, error.description());
    }
}

DispId Dispatcher::idOfName(QStringView name) const
{
    const auto id = m_interface->idOfName(name);
    if (!id)
        throw AutomationError::standard(errors::MemberNotFound, m_source);
    return *id;
}

DispatchObject::DispatchObject(const Dispatcher &members)
    : m_dispatcher(members)
{
}

Variant DispatchObject::invoke(DispId id, InvokeKind kind, QList<Variant> &args)
{
    // A handler that runs inside the call may drop the caller's last reference.
    const std::shared_ptr<Unknown> keepAlive = weak_from_this().lock();
    // If no shared_ptr owns the object, the lock yields an empty pointer and the call still
    // proceeds.
    return m_dispatcher.invoke(*this, id, kind, args);
}

} // namespace platform::automation
