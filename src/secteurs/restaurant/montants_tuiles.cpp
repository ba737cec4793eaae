/*
 * Reads each table's open total asynchronously and keeps the answers by key for the tiles. Every
 * request goes through demander, which numbers it so that a late answer to an older request is
 * dropped; failed keys gather in a set that one timer empties and asks for again.
 */
#include "secteurs/restaurant/montants_tuiles.h"

#include <QPointer>

#include "core/minuterie.h"
#include "core/taches.h"

MontantsTuiles::MontantsTuiles(Lecture lire, std::function<void()> redessiner, QObject* parent)
    : QObject(parent), _lire(std::move(lire)), _redessiner(std::move(redessiner)) {
  _reprise = new Minuterie(this);
  connect(_reprise, &Minuterie::ecoulee, this, [this] {
    // Emptied before the loop, because demander itself removes keys from `_echecs`.
    const QSet<QString> echecs = std::exchange(_echecs, {});
    for (const QString& iu : echecs) demander(iu);
  });
}

void MontantsTuiles::charger(const QStringList& ius) {
  for (const QString& iu : ius) demander(iu);
}

QVariant MontantsTuiles::role(const QString& iu) const {
  const auto it = _montants.constFind(iu);
  if (it != _montants.cend()) return QVariant::fromValue(*it);
  return _echecs.contains(iu) ? QStringLiteral("Total indisponible") : QStringLiteral("…");
}

std::optional<SommesDevises> MontantsTuiles::montant(const QString& iu) const {
  const auto it = _montants.constFind(iu);
  if (it == _montants.cend()) return std::nullopt;
  return *it;
}

void MontantsTuiles::demander(const QString& iu) {
  const quint64 numero = ++_numero;
  _demandes.insert(iu, numero);
  _echecs.remove(iu);
  auto tache = [](QPointer<MontantsTuiles> self, QString iu, quint64 numero) -> QCoro::Task<> {
    const std::optional<SommesDevises> m = co_await self->_lire(iu);
    // The object may be gone after the wait, or a newer request may have started: answer 7 is
    // ignored once request 9 exists for the same key.
    if (!self || self->_demandes.value(iu) != numero) co_return;
    if (m) {
      self->_montants.insert(iu, *m);
    } else {
      self->_montants.remove(iu);
      self->_echecs.insert(iu);
      if (!self->_reprise->active()) self->_reprise->demarrer(kRepriseMs);
    }
    self->_redessiner();
  };
  lancerTache(tache(this, iu, numero), QStringLiteral("Total d'une table"));
}
