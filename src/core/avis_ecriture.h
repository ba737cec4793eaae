#pragma once

//! comment une écriture atteint l'envoi. Aucun domaine ne le dit à la main : la connexion SQLite note les
//! tables dont elle écrit des lignes et, une fois la transaction validée (ou l'instruction hors
//! transaction), les dit d'elle-même, dans l'ordre de leur première écriture — celles de `DatabaseService`
//! à son notifieur (`setNotifieurEcriture`), celles des connexions des travailleurs (`TravailleurBase`) et
//! du serveur du réseau local par `AvisEcriture`. Une transaction annulée ne dit rien. Le moteur d'envoi
//! (`sync/auto_sync_service.h`) écoute les deux et envoie 2 s après la dernière écriture d'une table
//! synchronisée ; ses propres travailleurs (lignes marquées envoyées, lignes reçues) se taisent
//! (`TravailleurBase::Avis::aucun`) : aucun domaine ne connaît le moteur, et `stock` reste sous `sync`. Le
//! test `regle_avis_ecriture` refuse un `AvisEcriture::signaler` écrit à la main hors de la couche
//! elle-même.

#include <QObject>
#include <QString>
#include <QStringList>

// Where the committed writes of the worker connections are told, table by table in the order first
// written (the database service's own connection tells its notifier the same way): no domain signals
// by hand. A null table: any table may have changed. The push engine listens here and sends soon
// after; tests listen too.
class AvisEcriture : public QObject {
  Q_OBJECT
 public:
  static AvisEcriture& instance();
  static void signaler(const QString& table = QString()) { Q_EMIT instance().ecriture(table); }
  // The tables of one change, in the order given.
  static void signalerTables(const QStringList& tables) {
    for (const QString& t : tables) signaler(t);
  }

 Q_SIGNALS:
  void ecriture(const QString& table);

 private:
  AvisEcriture() = default;
};
