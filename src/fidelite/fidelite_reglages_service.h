#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <functional>

#include "core/serveur_client.h"

// The settings of the sponsored loyalty network, read from the preference store at every call, and
// the firm-wide save of the loyalty settings.
class FideliteReglagesService {
 public:
  FideliteReglagesService() = delete;
  static const QString kChemin;  // "/meruva/mob/api_fidelite_reglages.php"
  static constexpr int kDelaiMs = 20000;
  // A save that did not reach the server, kept as a JSON object of keys and values until accepted.
  static const QString kCleEnAttente;  // "fidelite_reglages_envoi"

  static double seuilMinimum();
  static double plafondPourcent();
  static bool plafondActif();
  static double valeurDuPoint();
  static QString deviseDuPoint();
  static bool codeExige();

  // Stores the recognised keys here at once, then sends them for the whole firm; true only when
  // the server accepted them. `reglages` keeps the caller's order.
  static QCoro::Task<bool> enregistrer(ChampsFormulaire reglages);
  static QString message(bool ok, const QString& libelle);

  // Sends the kept save once; true when the server accepted it (the queue is then empty). Without a
  // kept save: false, nothing sent.
  static QCoro::Task<bool> renvoyerEnAttente();
  // Runs the resend before the given step (the sync pass's step after a clean pass).
  static std::function<QCoro::Task<>(QString, QString)> avantEtape(
      std::function<QCoro::Task<>(QString, QString)> suite);

 private:
  enum class Issue { Acceptee, Refusee, NonParvenue };
  static QCoro::Task<Issue> envoyer(ChampsFormulaire reglages, QString idm, QString id);
  static void garder(const ChampsFormulaire& reglages);
  static void oublier(const ChampsFormulaire& reglages);
};
