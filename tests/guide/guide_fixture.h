#pragma once

#include <QJsonObject>
#include <QList>
#include <QTemporaryDir>
#include <memory>

#include "guide/enregistreur_voix.h"
#include "support/fixtures.h"

class ServeurEssai;

// A fresh data folder with the stand-in help server: the stand-in program started a second time, on
// a port of its own, MERUVA_AIDE pointing at it. Delays are simulated: timers and time-outs run only
// when the test moves the clock.
class TestGuide : public TestDonnees {
 protected:
  void SetUp() override;
  void TearDown() override;
  ServeurEssai& aide() { return *_aide; }
  // The JSON bodies of the POSTs the help server received with this action, oldest first.
  QList<QJsonObject> postes(const QString& action) const;
  int nbContenusDemandes() const;
  // Waits until the help server has received n POSTs with this action.
  bool attendrePostes(const QString& action, int n, int msMax = 5000) const;

  std::unique_ptr<ServeurEssai> _aide;
  QByteArray _aideAvant;
  QTemporaryDir _dossierAide;
};

// The recorder of the tests: refuses the microphone, fails to start, or "records" a fixture WAV of
// speech or of silence.
struct FauxEnregistreur : EnregistreurVoix {
  enum class Mode { Parole, Silence, Refus, PanneDemarrage, PanneArret, PasUnWav };
  explicit FauxEnregistreur(Mode m) : mode(m) {}
  QCoro::Task<bool> autorise() override;
  void demarrer(const QString& chemin) override;
  std::optional<QString> arreter() override;

  Mode mode;
  QString chemin;
  int demarrages = 0;
  int arrets = 0;
};
// Installs a fake for the next guides opened; gives it back (it lives as long as its guide).
FauxEnregistreur*& dernierFauxEnregistreur();
void installerFauxEnregistreur(FauxEnregistreur::Mode mode);

// A lesson object as the help server sends it.
QJsonObject leconEssai(const QJsonValue& id, const QString& titre,
                       const QJsonValue& categorie = QJsonValue());
