#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QVariantList>

#include "core/serveur_client.h"

// A screen's own upload of rows it has just written, straight to a sync_ endpoint, without waiting
// for the synchronisation engine. The rows go in slices; they are marked sent only once every slice
// was accepted, and then only those unchanged since they were read, so a row edited or deleted while
// its copy travelled stays to send.
struct EnvoiManuel {
  QString table;
  QString selection;  // WHERE condition with ? marks; the registry's own condition of the table is added
  QVariantList arguments;
  QString chemin;                 // "/meruva/mob/sync_....php"
  QString champ;                  // form field carrying the JSON array of rows
  ChampsFormulaire autresChamps;  // sent with every slice, after the rows (idm...)
  int tranche = 500;              // rows per post; 0: all in one
  int delaiMs = 60000;            // per slice; 0: none
  QString extraMarquage;          // further condition on the rows marked sent
  QVariantList extraMarquageArgs;
  // Off: the rows stay as they are once accepted (a copy sent beside the engine, which still
  // sends them by their etat, and whose etat may carry a business state).
  bool marquer = true;
};

struct ResultatEnvoiManuel {
  enum class Issue {
    Rien,    // no row to send
    Envoye,  // every slice accepted, rows marked (when asked)
    Refuse,  // an answer other than 200 or whose status is not "success"
    Echec,   // no answer, time-out, unreadable answer
  };
  Issue issue = Issue::Rien;
  int lignes = 0;    // rows read
  int marquees = 0;  // rows marked sent
  int statutHttp = 0;
  QString message;  // the server's message, or the failure's text
  bool envoye() const { return issue == Issue::Envoye; }
  // What a refusal says: the HTTP status when it was not 200, else the server's message.
  QString texteRefus() const;
};

namespace envoiManuel {
QCoro::Task<ResultatEnvoiManuel> envoyer(EnvoiManuel envoi);
// Sends under way, from their start to their end: a screen's send runs on without its screen, so
// the end of the process waits for these too, not only for their requests (a send between two
// steps, on the database or before a retry, has none).
int envoisEnCours();
// The rows as one JSON array, columns in the table's order, numbers kept as numbers.
QByteArray tableauJson(const QStringList& colonnes, const QList<QVariantList>& lignes, qsizetype debut,
                       qsizetype fin);
}  // namespace envoiManuel
