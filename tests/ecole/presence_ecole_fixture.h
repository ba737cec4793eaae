#pragma once

#include <QJsonDocument>

#include "core/erreur.h"
#include "ecole_support.h"
#include "secteurs/ecole/presence_ecole_service.h"

// The attendance of the school of TestEcole: class 6A (section SEC, option BIO) with three pupils,
// on Thursday 17 December 2026.
class TestPresence : public TestEcole {
 protected:
  void SetUp() override {
    TestEcole::SetUp();
    eleve("P1", "Kabila", "no", "Aline", "6A");
    eleve("P2", "Mbuyi", "Tshala", "Bea", "6A");
    eleve("P3", "Ngoy", "", "Chris", "6A");
    // A pupil of another class and option, there to show up if a filter on 6A lets too much
    // through.
    eleve("P9", "Zola", "", "Dan", "5B", "SEC", "LAT");
  }
  void eleve(const QString& code, const QString& nom, const QString& postnom, const QString& prenom,
             const QString& classe, const QString& section = "SEC", const QString& option = "BIO",
             const QString& suc = "S1") {
    semer("apprenants", {{"code", code},
                         {"nom", nom},
                         {"postnom", postnom},
                         {"prenom", prenom},
                         {"classe", classe},
                         {"section", section},
                         {"optiona", option},
                         {"id_suc", suc}});
  }
  PresenceEcoleService service() {
    PresenceEcoleService s;
    s.charger();
    return s;
  }
  static QDate jour() { return {2026, 12, 17}; }
  // Class, option and section are fixed to 6A, BIO and SEC whatever the pupil, so P9 would be
  // recorded under 6A as well.
  QString pointer(PresenceEcoleService& s, const QString& matricule, const QString& sens,
                  const QString& heure = {}, const QString& motif = {}, bool prematuree = false) {
    return attendre(s._pointer("6A", matricule, "Nom " + matricule, "BIO", "SEC", sens, "enseignant", jour(),
                               heure, motif, prematuree));
  }
  static Rows presences(const QString& matricule) {
    return lignesLocales("SELECT * FROM presences_ecole WHERE matricule=? ORDER BY id", {matricule});
  }
  void reponse(int statut, const QByteArray& corps, int delaiMs = 0) {
    ComportementEssai c;
    c.statut = statut;
    c.corps = corps;
    c.delaiMs = delaiMs;
    c.typeContenu = "application/json";
    serveurEssai().setComportement(PresenceEcoleService::kEndpoint, c);
  }
  QList<RequeteHttp> requetesPresence() {
    return serveurEssai().requetesRecues(PresenceEcoleService::kEndpoint);
  }
};

// Turns a task's failure into text that can be compared. The task's result is dropped, and an
// exception other than ErreurMeruva goes through to the test.
template <typename T>
QString erreurPresence(QCoro::Task<T>&& t) {
  try {
    attendre(std::move(t));
  } catch (const ErreurMeruva& e) {
    return e.message();
  }
  return QStringLiteral("(aucune erreur)");
}
