#pragma once

//! l'écriture d'une ligne qu'un écran a demandée au serveur (« Récupérer », import)
//! dans une table synchronisée, la règle même de la réception (`pull::copieAEcrire`) : la ligne locale
//! trouvée par les colonnes de clé de l'appelant et encore à envoyer est gardée telle quelle ; une autre
//! prend les valeurs reçues, marquée comme sur le serveur (« ok ») ; une clé inconnue donne une ligne neuve
//! marquée de même, que l'envoi ne renvoie pas. `FusionRecue` compte ce qu'elle a écrit et gardé.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "core/types.h"

class Executor;

// One fetch's rows of one table, written in the caller's transaction.
class FusionRecue {
 public:
  enum class Issue { Inseree, Ecrite, Gardee };

  // `depuis`: the push's acknowledgements when the request left (pull::sequenceAcquittements()); a row
  // acknowledged since then is newer than the answer and is kept too.
  FusionRecue(Executor& ex, QString table, QStringList colonnesCle, std::optional<quint64> depuis = {});

  // Reads once the local rows that `ou` selects and finds keys among them in memory, compared as text:
  // for a large table whose key has no index.
  void lireDAvance(const QString& ou, const QVariantList& arguments);

  // Of several local rows under one key only the first (by id) takes the copy; by default all do.
  void seulementLaPremiere() { _premiere = true; }

  // `cle`: the key columns' values, in their order. `valeurs`: what a found row takes; a new row gets
  // `valeurs`, then `enPlus` over them, then the key. The sync state column is never taken from them; keys
  // that are no column of the table are dropped.
  Issue ecrire(const QVariantList& cle, const Row& valeurs, const Row& enPlus = {});

  int inserees() const { return _inserees; }
  int ecrites() const { return _ecrites; }
  int gardees() const { return _gardees; }

 private:
  struct Locale {
    qint64 id = 0;
    QString etat;
  };
  QList<Locale> chercher(const QVariantList& cle);
  QString cleTexte(const QVariantList& cle) const;

  Executor& _ex;
  QString _table;
  QStringList _colonnesCle;
  std::optional<quint64> _depuis;
  QString _etatCol;
  bool _enMemoire = false;
  bool _premiere = false;
  QHash<QString, QList<Locale>> _locales;
  int _inserees = 0;
  int _ecrites = 0;
  int _gardees = 0;
};

namespace fusionRecue {
// What a fetch's summary adds for the rows it kept: nothing when it kept none.
QString texteGardees(int gardees);
// Adds one to the count of what `ecrire` did with a row, for a fetch's summary.
void compter(FusionRecue::Issue issue, int& inserees, int& ecrites, int& gardees);
}  // namespace fusionRecue
