#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <functional>
#include <optional>

#include "core/serveur_client.h"

// The two login screens differ in how the online sign-in writes the context (fixed key list with
// defaults, or every field of the answer) and in which path fetches the reference lists.
enum class VarianteLogin { Portrait, Paysage };

// How the asking screen shows the sign-in's progress and outcome.
struct RetoursConnexion {
  std::function<void(bool)> chargement;            // loading flag
  std::function<void(const QString&, int)> barre;  // bottom bar, duration in ms
  std::function<void(const QString&)> toast;       // short toast ("Tous les champs sont requis")
  std::function<void()> reussite;                  // "Connexion réussie" and the home router
  std::function<void()> listesReference;           // starts both reference-list downloads
  std::function<void()> son;                       // the click sound; shows its own failure
};

// The French text explaining a failed sign-in request.
QString messageErreurConnexion(EchecServeur echec, const QString& texte);
QString messageErreurConnexion(const std::exception& erreur);

class ConnexionService {
 public:
  ConnexionService() = delete;
  static const QString kChemin;  // "/meruva/mob/signin.php"
  static constexpr int kDelaiRequeteMs = 10000;

  // Online sign-in, falling back to the users known on the device when the server cannot be read.
  // Never throws. The offline attempt, when there is one, is started without being awaited.
  static QCoro::Task<> _login(QString email, QString motDePasse, VarianteLogin variante,
                              RetoursConnexion retours);
  // Same, but the offline attempt is awaited too (tests and callers that need the outcome).
  static QCoro::Task<> connecterEtAttendre(QString email, QString motDePasse, VarianteLogin variante,
                                           RetoursConnexion retours);
  // Offline sign-in against the `login` rows; true when a user was signed in. Never throws.
  static QCoro::Task<bool> loginAndSaveUser(QString email, QString motDePasse, VarianteLogin variante,
                                            RetoursConnexion retours);

  // Run once a sign-in has written its context, before the home opens: the synchronisation plugs its
  // first download of the firm's data here.
  static void setApresConnexion(std::function<void()> f);
  static bool apresConnexionBranchee();

 private:
  // The fields checked, then the server asked with the spinner on: nothing when a field is empty, else
  // whether the device's own sign-in is to be tried.
  static QCoro::Task<std::optional<bool>> _tenter(QString email, QString motDePasse, VarianteLogin variante,
                                                  RetoursConnexion retours);
  static QCoro::Task<bool> enLigne(QString email, QString motDePasse, VarianteLogin variante,
                                   RetoursConnexion retours);
  static void apresConnexion();
};
