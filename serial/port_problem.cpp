/*
 * Turns a PortProblem into sentences for the user. The templates come from MessageTexts in
 * Windows-1252, are converted to QString and then have %1 filled with the device and %2 with the
 * reason. Both sentence functions take that reason from problemReason, and the one for a lost
 * connection also puts its byte count into %3.
 */
#include "serial/port_problem.h"

#include "app/message_texts.h"
#include "text/cp1252.h"

namespace kx {
namespace {

QString fromCp1252Text(const std::string& text) {
    return QString::fromStdString(cp1252ToUtf8(text));
}

} // namespace

QString problemReason(const PortProblem& problem, const MessageTexts& texts) {
    switch (problem.kind) {
    case PortProblem::Kind::Permission:
        return fromCp1252Text(texts.ReasonPermission);
    case PortProblem::Kind::NoDevice:
        return fromCp1252Text(texts.ReasonNoDevice);
    case PortProblem::Kind::Busy:
        return fromCp1252Text(texts.ReasonBusy);
    case PortProblem::Kind::Settings:
        return fromCp1252Text(texts.ReasonSettings);
    case PortProblem::Kind::Removed:
        return fromCp1252Text(texts.ReasonRemoved);
    case PortProblem::Kind::NoComDevice:
        return fromCp1252Text(texts.ReasonNoComDevice)
            .replace(QStringLiteral("%1"), problem.device);
    case PortProblem::Kind::Other:
        break;
    }
    // Kind::Other ends up here with the system's own words, which need no CP1252 conversion. The
    // switch has no default, so a compiler can warn when a new kind is left out.
    return problem.detail;
}

QString portOpenFailedText(const PortProblem& problem, const MessageTexts& texts) {
    return fromCp1252Text(texts.PortOpenFailed)
        .replace(QStringLiteral("%1"), problem.device)
        .replace(QStringLiteral("%2"), problemReason(problem, texts));
}

QString portLostText(const PortProblem& problem, qint64 bytesMoved, const MessageTexts& texts) {
    return fromCp1252Text(texts.PortLost)
        .replace(QStringLiteral("%1"), problem.device)
        .replace(QStringLiteral("%2"), problemReason(problem, texts))
        .replace(QStringLiteral("%3"), QString::number(bytesMoved));
}

} // namespace kx
