/*
 * Gives guide tests their own local help server and a fake voice recorder. SetUp points
 * MERUVA_AIDE at the server, and TearDown restores the variable and clears the global hooks before
 * the base fixture finishes. Tests reach the fake through a global pointer that its factory sets,
 * while the guide owns the object.
 */
#include "guide_fixture.h"

#include <QFile>
#include <QJsonDocument>

#include "core/horloge.h"
#include "core/serveur_client.h"
#include "guide/guide_contenu.h"
#include "serveur_essai/serveur_essai.h"

void TestGuide::SetUp() {
  TestDonnees::SetUp();
  // A fatal failure in the base SetUp leaves that function only, so it has to be tested here
  // before going on.
  if (HasFatalFailure()) return;
  ASSERT_TRUE(_dossierAide.isValid());
  horloge::simulerDelais(true);
  _aide = std::make_unique<ServeurEssai>(_dossierAide.path());
  // Port 0 lets the system pick a free port, so the address is known only after the start.
  _aide->demarrer(QStringLiteral("127.0.0.1"), 0);
  _aideAvant = qgetenv("MERUVA_AIDE");
  qputenv("MERUVA_AIDE", _aide->adresse().toUtf8());
}

void TestGuide::TearDown() {
  // Pending events run while the server still exists.
  epuiserEvenements();
  _aide.reset();
  qputenv("MERUVA_AIDE", _aideAvant);
  ServeurClient::instance().reinitialiser();
  setFabriqueEnregistreur({});
  setSourceAleatoireGuide({});
  // The fake belongs to its guide, so a pointer kept here could dangle in the next test.
  dernierFauxEnregistreur() = nullptr;
  TestDonnees::TearDown();
}

QList<QJsonObject> TestGuide::postes(const QString& action) const {
  QList<QJsonObject> l;
  for (const RequeteHttp& r : _aide->requetesRecues(QStringLiteral("/guidePublic"))) {
    if (r.methode != QLatin1String("POST")) continue;
    // A body that is not JSON yields an empty object, whose action is an empty string.
    const QJsonObject o = QJsonDocument::fromJson(r.corps).object();
    if (o.value(QStringLiteral("action")).toString() == action) l.append(o);
  }
  return l;
}

int TestGuide::nbContenusDemandes() const {
  int n = 0;
  for (const RequeteHttp& r : _aide->requetesRecues(QStringLiteral("/guidePublic")))
    if (r.methode == QLatin1String("GET")) ++n;
  return n;
}

bool TestGuide::attendrePostes(const QString& action, int n, int msMax) const {
  return attendreQue([&] { return postes(action).size() >= n; }, msMax);
}

QCoro::Task<bool> FauxEnregistreur::autorise() { co_return mode != Mode::Refus; }

void FauxEnregistreur::demarrer(const QString& c) {
  ++demarrages;
  if (mode == Mode::PanneDemarrage) throw std::runtime_error("micro occupé");
  chemin = c;
}

std::optional<QString> FauxEnregistreur::arreter() {
  ++arrets;
  if (mode == Mode::PanneArret) return std::nullopt;
  // Half a second of a 440 Hz tone, or of silence.
  QByteArray echantillons(16000, '\0');
  // Sets the high byte of each 16-bit sample. The sign flips every 36 bytes, or 18 samples; at
  // 8000 samples per half second, that is a square wave near 444 Hz.
  if (mode == Mode::Parole)
    for (int i = 0; i < echantillons.size(); i += 2) echantillons[i + 1] = char((i / 36) % 2 ? 0x20 : 0xE0);
  QFile f(chemin);
  if (!f.open(QIODevice::WriteOnly)) return std::nullopt;
  f.write(mode == Mode::PasUnWav ? QByteArray("ID3 pas un enregistrement WAV") + echantillons
                                 : enteteWav(quint32(echantillons.size())) + echantillons);
  return chemin;
}

// Returns a reference, so callers can clear the pointer as well as read it.
FauxEnregistreur*& dernierFauxEnregistreur() {
  static FauxEnregistreur* f = nullptr;
  return f;
}

void installerFauxEnregistreur(FauxEnregistreur::Mode mode) {
  setFabriqueEnregistreur([mode]() -> std::unique_ptr<EnregistreurVoix> {
    auto f = std::make_unique<FauxEnregistreur>(mode);
    // Taken before ownership passes to the guide.
    dernierFauxEnregistreur() = f.get();
    return f;
  });
}

QJsonObject leconEssai(const QJsonValue& id, const QString& titre, const QJsonValue& categorie) {
  QJsonObject o{{"id", id}, {"titre", titre}};
  // The default argument is a null value, not an undefined one, so it is inserted as null. Only an
  // undefined category leaves the key out.
  if (!categorie.isUndefined()) o.insert(QStringLiteral("categorieId"), categorie);
  return o;
}
