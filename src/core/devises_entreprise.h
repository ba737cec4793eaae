#pragma once

//! la liste des devises d'un formulaire, dans un seul ordre et une seule écriture
//! (`devisesEntreprise::toutes`), et la devise qu'un nouveau formulaire propose (`deFirme`).

#include <QString>
#include <QStringList>

class Executor;

// The currencies a firm works in, for a choice list: its working currency first, then those of its
// `devises` table, in upper case and without repeats ("fc" and "FC" are one); USD and FC when it
// lists none. Never throws: an unreadable table gives the defaults.
namespace devisesEntreprise {
QStringList liste(Executor& db, const QString& idm, const QString& deviseTravail);
// A stored or typed currency as the lists write it: trimmed, upper case, the francs' "CDF" as FC.
QString normaliser(const QString& devise);
// The currencies a form offers, in the one order and spelling every list shows them.
const QStringList& toutes();
// The firm's working currency, the one a new form proposes: FC when it is not set.
QString deFirme();
}  // namespace devisesEntreprise
