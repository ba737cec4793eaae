/*
 * These tests hold a count's answer back in a QPromise, so that a screen can close or an owner go
 * out of scope while the count is still waiting. Attente supplies the held count and the callbacks
 * record what was shown, while noter collects error lines in a journal shared by the whole
 * process, which a test clears before using it. The order matters: start the task, remove its
 * owner, answer, then await the task. The last test covers how a JSON value from the server is
 * read as a count.
 */
#include <gtest/gtest.h>
#include <qcoro/qcorofuture.h>

#include <QFuture>
#include <QJsonValue>
#include <QObject>
#include <QPromise>
#include <memory>

#include "core/comptage_ventes.h"
#include "core/erreur.h"
#include "support/fixtures.h"

namespace {

QStringList& journal() {
  static QStringList j;
  return j;
}
void noter(const QString& ligne) { journal() << ligne; }

// A count that waits for the test to answer, as one waits for its database or server.
struct Attente {
  std::shared_ptr<QPromise<void>> reponse = std::make_shared<QPromise<void>>();
  std::optional<double> valeur;
  bool echoue = false;

  ComptageVentes::Compter compter() {
    reponse->start();
    // The closure holds only a pointer, so the Attente must outlive the task; valeur and echoue
    // are read after the answer arrives.
    return [this]() -> QCoro::Task<std::optional<double>> {
      QFuture<void> f = reponse->future();
      co_await f;
      if (echoue) throw ErreurMeruva(QStringLiteral("base fermée"));
      co_return valeur;
    };
  }
  void repondre() {
    reponse->finish();
    attendreQue([this] { return reponse->future().isFinished(); });
    // The waiting coroutine resumes through the event loop, so a finished future alone does not
    // move it on.
    QCoreApplication::processEvents();
  }
};

TEST(ComptageVentes, MontreCeQuiEstCompteTantQueLEcranVit) {
  struct Cas {
    const char* nom;
    std::optional<double> valeur;
    bool echoue;
    bool ecranFerme;
    std::optional<double> montre;
    QString journalise;
  };
  const QList<Cas> cas = {
      {"compté", 7, false, false, 7, {}},
      {"rien à compter", std::nullopt, false, false, std::nullopt, {}},
      {"écran fermé pendant l'attente", 7, false, true, std::nullopt, {}},
      {"échec noté, jamais levé", 7, true, false, std::nullopt, "Erreur de comptage : base fermée"},
      {"échec d'un écran fermé, noté", 7, true, true, std::nullopt, "Erreur de comptage : base fermée"},
  };
  for (const Cas& c : cas) {
    journal().clear();
    auto* ecran = new QObject;
    Attente a;
    a.valeur = c.valeur;
    a.echoue = c.echoue;
    std::optional<double> montre;
    // The count is held by its screen, as every screen holds it: it goes with the screen.
    auto* comptage = new ComptageVentes(
        ecran, a.compter(), [&montre](double n) { montre = n; }, QStringLiteral("Erreur de comptage : "),
        &noter);
    // Deleting the screen deletes the count too, even while its task is suspended.
    QObject::connect(ecran, &QObject::destroyed, [comptage] { delete comptage; });
    QCoro::Task<> t = (*comptage)();
    if (c.ecranFerme) delete ecran;
    a.repondre();
    attendre(std::move(t));
    EXPECT_EQ(montre, c.montre) << c.nom;
    // Joined lines also catch a second report: two errors would give "a|b", and none gives an
    // empty string.
    EXPECT_EQ(journal().join('|'), c.journalise) << c.nom;
    if (!c.ecranFerme) delete ecran;
  }
}

TEST(ComptageVentes, UnProprietairePartageEstGardeJusquALaFin) {
  journal().clear();
  Attente a;
  a.valeur = 3;
  std::weak_ptr<int> suivi;
  std::optional<double> montre;
  // Declared outside the block so the task outlives both the count and the local owner.
  QCoro::Task<> t;
  {
    auto proprietaire = std::make_shared<int>(0);
    suivi = proprietaire;
    const ComptageVentes comptage(
        [proprietaire] {
          return ComptageVentes::Garde{{}, proprietaire};
        },
        a.compter(), [&montre](double n) { montre = n; }, QStringLiteral("Erreur : "), &noter);
    t = comptage();
  }
  // The local pointer and the count are gone here, so the pending task is what keeps the owner
  // alive.
  EXPECT_FALSE(suivi.expired());
  a.repondre();
  attendre(std::move(t));
  EXPECT_EQ(montre, 3);
  EXPECT_TRUE(suivi.expired());
}

TEST(ComptageVentes, CompteRecuDuServeur) {
  EXPECT_EQ(ComptageVentes::compteRecu(QJsonValue()), 0);
  EXPECT_EQ(ComptageVentes::compteRecu(QJsonValue(QJsonValue::Undefined)), 0);
  EXPECT_EQ(ComptageVentes::compteRecu(QJsonValue(7)), 7);
  EXPECT_EQ(ComptageVentes::compteRecu(QJsonValue(4.0)), 4);
  struct Cas {
    QJsonValue valeur;
    QString texte;
  };
  // A numeric string is refused like any other text, and 1e300 is refused although it has no
  // fractional part.
  for (const Cas& c : {Cas{2.5, "2.5"}, Cas{QStringLiteral("3"), "3"}, Cas{QStringLiteral("x"), "x"},
                       Cas{true, "true"}, Cas{1e300, "1e+300"}}) {
    try {
      ComptageVentes::compteRecu(c.valeur);
      ADD_FAILURE() << c.texte.toStdString() << " lu comme un compte";
    } catch (const ErreurMeruva& e) {
      EXPECT_EQ(e.message(), "Le nombre reçu n'est pas un entier : « " + c.texte + " »");
    }
  }
}

}  // namespace
