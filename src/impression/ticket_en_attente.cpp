/*
 * Keeps one small JSON record per `idm` in the preferences store, naming the receipt being
 * printed, so that an interrupted print can be noticed later. The record is set before a print and
 * removed once its fate is known; one that survives is what ticketEnAttente() reads back. Reading
 * also sorts: a record that is too old or has no number is erased on the way. Store exceptions are
 * caught here and never reach the caller.
 */
#include "impression/ticket_en_attente.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preferences_store.h"

namespace {
// 12 hours, that is 43,200,000 ms.
constexpr qint64 kDureeUtileTicketMs = 12LL * 3600 * 1000;
// The range of dates the record may name (about 273,790 years each side of the epoch).
constexpr double kMsMaxTicket = 8.64e15;

// Borrows Qt's JSON escaping by wrapping the string in a one-element array, then cutting off the
// two brackets: ["A"] becomes "A", quotes included, ready to be placed after a key.
QString jsonTexteTicket(const QString& s) {
  const QByteArray a = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(a.mid(1, a.size() - 2));
}

// Accepts other JSON types than text, so a number stored as 1250 reads as "1250". Null and missing
// values give an empty string, which the reader treats as absent.
QString texteJsonTicket(const QJsonValue& v) {
  if (v.isString()) return v.toString();
  if (v.isUndefined() || v.isNull()) return {};
  if (v.isDouble()) return QString::number(v.toDouble(), 'g', 17);
  if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  return QString::fromUtf8(
      QJsonDocument(v.isArray() ? QJsonDocument(v.toArray()) : QJsonDocument(v.toObject()))
          .toJson(QJsonDocument::Compact));
}

void retirerCleTicket(const QString& cle) {
  try {
    PreferencesStore::instance().remove(cle);
  } catch (...) {
    qWarning().noquote() << QStringLiteral("Ticket en attente non effacé : ") +
                                texteErreurCourante(std::current_exception());
  }
}
}  // namespace

// An age of 11 hours passes and exactly 12 hours does not. A date in the future gives a negative
// age, which passes too.
bool TicketEnAttente::encoreUtile() const {
  return poseLe.msecsTo(horloge::maintenant()) < kDureeUtileTicketMs;
}

QString cleTicketEnAttente(const QString& idm) { return QStringLiteral("ticket_en_attente_") + idm; }

// Does nothing without an `idm` or a number. There is one key per `idm`, so a new record replaces
// the previous one.
QCoro::Task<> poserTicketEnAttente(QString idm, QString numero, QString client, QString date) {
  if (idm.isEmpty() || numero.isEmpty()) co_return;
  // Keys in this order, so the record is written as text rather than through QJsonObject.
  const QString valeur = QStringLiteral("{\"numero\":%1,\"client\":%2,\"date\":%3,\"ms\":%4}")
                             .arg(jsonTexteTicket(numero), jsonTexteTicket(client), jsonTexteTicket(date))
                             .arg(horloge::epochMs());
  try {
    PreferencesStore::instance().setString(cleTicketEnAttente(idm), valeur);
  } catch (...) {
    qWarning().noquote() << QStringLiteral("Ticket en attente non enregistré : ") +
                                texteErreurCourante(std::current_exception());
  }
}

QCoro::Task<> retirerTicketEnAttente(QString idm) {
  if (!idm.isEmpty()) retirerCleTicket(cleTicketEnAttente(idm));
  co_return;
}

QCoro::Task<std::optional<TicketEnAttente>> ticketEnAttente(QString idm) {
  if (idm.isEmpty()) co_return std::nullopt;
  const QString cle = cleTicketEnAttente(idm);
  QString valeur;
  try {
    valeur = PreferencesStore::instance().getString(cle).value_or(QString());
  } catch (...) {
    co_return std::nullopt;
  }
  if (valeur.isEmpty()) co_return std::nullopt;

  QJsonParseError erreur{};
  const QJsonDocument doc = QJsonDocument::fromJson(valeur.toUtf8(), &erreur);
  // Text that is no JSON is left in place until the next protected print replaces it.
  if (erreur.error != QJsonParseError::NoError) co_return std::nullopt;
  const QJsonObject o = doc.object();
  const QString numero = texteJsonTicket(o.value(QStringLiteral("numero")));
  // Valid JSON that is no object, or has no number, can never name a receipt, so it is erased.
  if (!doc.isObject() || numero.isEmpty()) {
    retirerCleTicket(cle);
    co_return std::nullopt;
  }
  const QJsonValue ms = o.value(QStringLiteral("ms"));
  // Without "ms" the moment stays at 0, the 1970 epoch, so the record is found stale below and
  // erased.
  double moment = 0;
  if (!ms.isUndefined() && !ms.isNull()) {
    if (!ms.isDouble()) co_return std::nullopt;
    moment = ms.toDouble();
    // This check must precede the cast to qint64: converting a non-finite or out-of-range double
    // to an integer is undefined behaviour.
    if (!std::isfinite(moment) || std::abs(moment) > kMsMaxTicket) co_return std::nullopt;
  }
  TicketEnAttente t;
  t.numero = numero;
  t.client = texteJsonTicket(o.value(QStringLiteral("client")));
  t.date = texteJsonTicket(o.value(QStringLiteral("date")));
  t.poseLe = QDateTime::fromMSecsSinceEpoch(qint64(std::trunc(moment)));
  if (t.encoreUtile()) co_return t;
  // Erasing the stale record spares later reads from judging it again.
  retirerCleTicket(cle);
  co_return std::nullopt;
}
