/*
 * Runs a screen's count as a coroutine: takes the guard, awaits the counter, then shows the figure
 * if the owner still stands. Counters made by local() wait for the device's database and check the
 * screen themselves before touching it; the call operator checks its guard again before showing.
 * An empty optional ends the run silently, while a standard exception goes to the journal behind
 * the screen's own error text.
 */
#include "core/comptage_ventes.h"

#include <QDebug>
#include <QJsonValue>
#include <cmath>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/serveur_client.h"

ComptageVentes::ComptageVentes(std::function<Garde()> garde, Compter compter,
                               std::function<void(double)> montrer, QString erreur, Journal journal)
    : _garde(std::move(garde)),
      _compter(std::move(compter)),
      _montrer(std::move(montrer)),
      _erreur(std::move(erreur)),
      _journal(journal) {}

ComptageVentes::ComptageVentes(const QObject* ecran, Compter compter, std::function<void(double)> montrer,
                               QString erreur, Journal journal)
    : ComptageVentes(
          [p = QPointer<const QObject>(ecran)] {
            // The QPointer becomes null when the screen is destroyed, which is what vivant()
            // reads; nothing is held alive.
            return Garde{p, {}};
          },
          std::move(compter), std::move(montrer), std::move(erreur), journal) {}

QCoro::Task<> ComptageVentes::operator()() const {
  // Copied before the first wait: this object goes with its screen.
  const Garde garde = _garde ? _garde() : Garde{};
  const Compter compter = _compter;
  const auto montrer = _montrer;
  const QString erreur = _erreur;
  const Journal journal = _journal;
  // A default-constructed object has no counter, and calling it does nothing.
  if (!compter) co_return;
  try {
    const std::optional<double> n = co_await compter();
    if (!n || !garde.vivant()) co_return;
    if (montrer) montrer(*n);
  } catch (const std::exception& e) {
    journal(erreur + texteErreur(e));
  }
}

ComptageVentes::Compter ComptageVentes::local(const QObject* ecran, std::function<double(Executor&)> compter,
                                              std::function<bool()> pret) {
  return [p = QPointer<const QObject>(ecran), compter = std::move(compter),
          pret = std::move(pret)]() -> QCoro::Task<std::optional<double>> {
    // Copied: the lambda may go with its screen while the database opens.
    const QPointer<const QObject> garde = p;
    const auto f = compter;
    // Asked before the first wait, while the captures still exist; after it only garde and f are
    // used, which live in the coroutine's own frame.
    if (pret && !pret()) co_return std::nullopt;
    Executor* db = co_await DatabaseService::instance().database();
    if (!garde) co_return std::nullopt;
    co_return f(*db);
  };
}

void ComptageVentes::journalEchec(const QString& ligne) { qWarning().noquote() << ligne; }

qint64 ComptageVentes::compteRecu(const QJsonValue& valeur) {
  if (valeur.isUndefined() || valeur.isNull()) return 0;
  // Beyond 2^53 a JSON number no longer says which whole number it was.
  constexpr double kPlusGrandExact = 9007199254740992.0;
  const double d = valeur.toDouble();
  if (valeur.isDouble() && d == std::floor(d) && std::abs(d) <= kPlusGrandExact) return qint64(d);
  throw ErreurMeruva(QStringLiteral("Le nombre reçu n'est pas un entier : « ") + serveur::texte(valeur) +
                     QStringLiteral(" »"));
}
