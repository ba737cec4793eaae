#pragma once

//! le serveur de remplacement démarré, ses réponses réglées (`repondreJson`, `repondrePng`,
//! `repondreEnAttente` pour un paiement qui reste en attente ; `ComportementEssai::retenue`, une réponse
//! retenue jusqu'à ce que l'essai la libère, au lieu d'un délai deviné) ; `chemins_essai.h` : ses adresses
//! appelées par plusieurs essais ; `acces_base.h`, `etapes_accueil.h`, `lecture_code.h`, `erreur_essai.h` :
//! la base et les préférences d'une fixture de secteur (`objetsSchema` : ce que le fichier tient de tables,
//! d'index et de déclencheurs ; `ligne`), les étapes d'entrée de l'accueil mises de côté
//! (`fermerSansEtapes` en fin d'essai), un code-barres ou QR lu dans une image, le message d'un refus.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <memory>

#include "support/fixtures.h"

class ServeurEssai;

// How many status requests came, and whether the next answers are held back.
struct StatutsEnAttente {
  std::atomic<int> recus{0};
  std::atomic<bool> retenir{false};
};

// The stand-in server started in-process on a free loopback port, with its database in a
// temporary folder of its own. While it lives MERUVA_SERVEUR holds its address; the former value
// (or its absence) comes back when it ends, after the server has stopped.
// One way an online call is cut, as perdreReponses plays it (`perdues` answers lost, the server having
// done it when `faite`), or refused by the server (`refus`): the cases every cut test walks.
struct CoupureReponse {
  const char* nom;
  bool refus, faite;
  int perdues;
};
// The three lost answers, then the refusal when `avecRefus`.
QList<CoupureReponse> coupuresReponse(bool avecRefus = false);

// The requests as their routes answer them: an operation's steps in its place, each with its own fields.
struct RequeteHttp;
QList<RequeteHttp> etapesRecues(const QList<RequeteHttp>& requetes);

class ServeurEssaiLocal {
 public:
  ServeurEssaiLocal();
  ~ServeurEssaiLocal();
  ServeurEssaiLocal(const ServeurEssaiLocal&) = delete;
  ServeurEssaiLocal& operator=(const ServeurEssaiLocal&) = delete;

  ServeurEssai& serveur() { return *_serveur; }
  QString adresse() const;  // "http://127.0.0.1:<port>"

 private:
  QTemporaryDir _dossier;
  std::unique_ptr<ServeurEssai> _serveur;
  QByteArray _ancienneValeur;
  bool _avaitValeur = false;
};

// A TestDonnees (fresh data folder, preference store) with the stand-in server running.
class TestServeurEssai : public TestDonnees {
 protected:
  void SetUp() override;
  void TearDown() override;
  ServeurEssai& serveurEssai() { return _serveurEssai->serveur(); }
  // The next `fois` requests to `chemin` (-1: until cleared) answered `corps` as JSON with that
  // status, after `delaiMs`.
  void repondreJson(const QString& chemin, int statut, const QByteArray& corps, int fois = -1,
                    int delaiMs = 0);
  // Requests whose path ends with `fin` answered with an 8-by-8 PNG image.
  void repondrePng(const QString& fin);
  // Each request to `chemin` answered "pending" (code 2) with `message`, its %1 the request's number.
  std::shared_ptr<StatutsEnAttente> repondreEnAttente(const QString& chemin, const QString& message);
  // The next `fois` requests of one of these actions lose their answer on the way back, as when the
  // connection drops: done by the server first when `faites`, else never reached it. Replaces the
  // interceptor.
  void perdreReponses(const QStringList& actions, int fois, bool faites);
  // Starts the child (lancerEnfant, tests `filtre`, `variable` "1") and kills it while the stand-in holds
  // its first write, a request whose action `lecture` does not let through at once; the writes are let
  // go once it is gone. Gives whether each step came (a failed one is reported).
  bool tuerEnfantPendantEcriture(QProcess& enfant, const char* variable, const QString& filtre,
                                 const std::function<bool(const QString& action)>& lecture);

  std::unique_ptr<ServeurEssaiLocal> _serveurEssai;
};
