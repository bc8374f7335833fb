/*
 * Gives every copyable object its bare runtime class name, and the default Assign, which raises an
 * EConvertError naming both classes.
 */
#include "Classes.h"

#include "SysUtils.h"

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

QString TPersistent::ClassName() const
{
    const char *Mangled = typeid(*this).name();
    int Status = 0;
    // Demangles the typeid name through the C++ ABI; if that fails, the mangled name is used.
    const std::unique_ptr<char, decltype(&std::free)> Demangled(abi::__cxa_demangle(Mangled, nullptr, nullptr, &Status),
                                                                &std::free);
    const QString Name = QString::fromUtf8(Status == 0 && Demangled ? Demangled.get() : Mangled);
    // The bare class name, without the namespaces it sits in.
    const qsizetype Scope = Name.lastIndexOf(QStringLiteral("::"), Name.indexOf(u'<'));
    // The search stops before any template arguments, so "a::B<c::D>" gives "B<c::D>".
    return Scope < 0 ? Name : Name.mid(Scope + 2);
}

void TPersistent::Assign(const TPersistent *Source) { AssignError(Source); }

void TPersistent::AssignError(const TPersistent *Source) const
{
    const QString SourceName = Source ? Source->ClassName() : QStringLiteral("nil");
    throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(SourceName, ClassName()));
}
