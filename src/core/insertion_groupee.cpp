/*
 * Gathers rows in one flat list of values and sends them as a single INSERT with one group of
 * marks per row. The constructor builds the fixed parts of the statement, ajouter() fills the
 * list, and vider() sends it when the group is full, on request or from the destructor.
 */
#include "core/insertion_groupee.h"

#include <QDebug>
#include <QStringList>
#include <algorithm>
#include <exception>

#include "core/erreur.h"

InsertionGroupee::InsertionGroupee(Executor& e, const QString& table, const QStringList& colonnes,
                                   Conflit conflit, int lignesParGroupe)
    : _e(e), _colonnes(int(colonnes.size())) {
  // SQLite takes at most 32,766 values in one statement.
  _parGroupe = std::max(1, std::min(lignesParGroupe, 32766 / std::max(1, _colonnes)));
  // The limit above divides by at least 1, so an empty column list reaches this error. With 400
  // columns that limit is 81 rows.
  if (colonnes.isEmpty()) throw ErreurMeruva(QStringLiteral("Insertion groupée sans colonne"));
  _debut = QStringLiteral("INSERT ");
  if (conflit == Conflit::Replace) _debut += QStringLiteral("OR REPLACE ");
  if (conflit == Conflit::Ignore) _debut += QStringLiteral("OR IGNORE ");
  QStringList cols, marques;
  for (const QString& c : colonnes) {
    cols << verifierIdentifiant(c);
    marques << QStringLiteral("?");
  }
  _debut += QStringLiteral("INTO ") + verifierIdentifiant(table) + QStringLiteral(" (") +
            cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ");
  _marques = QLatin1Char('(') + marques.join(QStringLiteral(", ")) + QLatin1Char(')');
  // Full groups reuse this text; only a shorter last group has its own built.
  _texteComplet = texte(_parGroupe);
  _valeurs.reserve(qsizetype(_parGroupe) * _colonnes);
}

InsertionGroupee::~InsertionGroupee() {
  // A destructor called while an error unwinds leaves the rows: the transaction is rolled back.
  if (std::uncaught_exceptions() > 0) return;
  try {
    vider();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("⚠️ Insertion groupée : ") + texteErreur(e);
  }
}

QString InsertionGroupee::texte(int lignes) const {
  QString t = _debut;
  t.reserve(_debut.size() + lignes * (_marques.size() + 2));
  for (int i = 0; i < lignes; ++i) {
    if (i > 0) t += QStringLiteral(", ");
    t += _marques;
  }
  return t;
}

void InsertionGroupee::ajouter(const QVariantList& valeurs) {
  if (valeurs.size() != _colonnes)
    throw ErreurMeruva(QStringLiteral("Nombre d'arguments SQL incorrect : %1 attendu(s), %2 reçu(s)")
                           .arg(_colonnes)
                           .arg(valeurs.size()));
  // += with a list appends its items, so the values stay flat, in the order of the marks.
  _valeurs += valeurs;
  if (++_enAttente == _parGroupe) vider();
}

void InsertionGroupee::vider() {
  if (_enAttente == 0) return;
  const QVariantList valeurs = std::move(_valeurs);
  const int n = _enAttente;
  _valeurs = QVariantList();
  _valeurs.reserve(qsizetype(_parGroupe) * _colonnes);
  // List and count are reset before the statement runs, so a group that fails is not sent again by
  // a later call or the destructor.
  _enAttente = 0;
  _e.rawUpdate(n == _parGroupe ? _texteComplet : texte(n), valeurs);
}
