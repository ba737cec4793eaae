#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "ecole_support.h"
#include "secteurs/ecole/paiement_scolaire.h"

// Pupil EL1 of M1/S1 in class C1, section SA: own fee 300 USD, a catalogue of two fees (uniform 50 USD,
// bus 20000 FC), this year's scale with a 50 % bursary on the bus, and last year's enrolment in C0/SB.
class TestPaiementEcole : public TestEcole {
 protected:
  void SetUp() override {
    // The base class opens the database and sets the firm, branch and year, so it has to run
    // before any semer().
    TestEcole::SetUp();
    auto& p = PreferencesStore::instance();
    p.setString("email", "caisse@ecole.cd");
    p.setString("devise", "USD");
    eleve = {{"code", "EL1"},     {"nom", "Ilunga"},    {"postnom", "Kabeya"},
             {"prenom", "Marie"}, {"classe", "C1"},     {"section", "SA"},
             {"optiona", "O1"},   {"tutaire", "Mbuyi"}, {"tel_tutaire", "+243 81-234 5678"},
             {"tot_frais", 300},  {"paye", 0}};
    semer("apprenants", eleve);
    semer("fraisAutres", {{"code", "TEN"}, {"nom", "Tenue"}, {"montant", 50}, {"devise", "USD"}});
    semer("fraisAutres", {{"code", "BUS"}, {"nom", "Bus"}, {"montant", 20000}, {"devise", "FC"}});
    // The scale as it is stored in frais_detail. On the bus, `plein` is the full price and
    // `montant` what remains due after the bursary: 20000 less 50 % gives 10000 FC.
    const QJsonArray bareme{
        QJsonObject{{"code", "FRSC"}, {"libelle", "Frais scolaire"}, {"montant", 300}, {"devise", "USD"}},
        QJsonObject{{"code", "TEN"}, {"libelle", "Tenue"}, {"montant", 50}, {"devise", "USD"}},
        QJsonObject{{"code", "BUS"},
                    {"libelle", "Bus"},
                    {"montant", 10000},
                    {"devise", "FC"},
                    {"plein", 20000},
                    {"remise_type", "pct"},
                    {"remise_val", 50},
                    {"motif", "Enfant du personnel"}}};
    semer("inscriptions_ecole",
          {{"iu", "INS1"},
           {"matricule", "EL1"},
           {"annee_scolaire", "2026-2027"},
           {"classe", "C1"},
           {"section", "SA"},
           {"statut", "inscrit"},
           {"type_inscription", "reinscription"},
           {"frais_detail", QString::fromUtf8(QJsonDocument(bareme).toJson(QJsonDocument::Compact))},
           {"montant_paye", 0}});
    semer("inscriptions_ecole", {{"iu", "INS0"},
                                 {"matricule", "EL1"},
                                 {"annee_scolaire", "2025-2026"},
                                 {"classe", "C0"},
                                 {"section", "SB"},
                                 {"statut", "promu"},
                                 {"type_inscription", "nouveau"}});
  }

  PaiementScolaire::Saisie saisie(const QString& code, double montant, const QString& devise) const {
    PaiementScolaire::Saisie s;
    s.apprenant = eleve;
    s.codeFrais = code;
    // Any code other than FRSC and TEN gets the label "Bus".
    s.libelleFrais = code == "FRSC" ? "Frais Scolaire" : code == "TEN" ? "Tenue" : "Bus";
    s.montant = montant;
    s.devise = devise;
    s.date = "2026-12-17";
    s.payePar = "Mbuyi";
    s.telephone = "0812345678";
    s.modePaiement = "Cash";
    s.anneeScolaire = "2026-2027";
    s.idm = "M1";
    s.idSuc = "S1";
    s.user = "Directrice";
    s.email = "caisse@ecole.cd";
    return s;
  }
  // A payment already in the table (both storage modes).
  void payer(const QString& code, double pv, const QString& devise, const QString& annee = "2026-2027",
             const QString& date = "2026-11-02") {
    // The counter is static, so it goes on from one test to the next in the same run: the ids V1,
    // V2 and so on don't repeat, but a test can't count on a given number.
    static int n = 0;
    // The school year goes in `operation` and the pupil's code in `barcode`. The pupil's own
    // `paye` is not touched here and stays as it was sown.
    semer("ventes", {{"iu", "V" + QString::number(++n)},
                     {"barcode", "EL1"},
                     {"id_categorie", code},
                     {"id_produit", code},
                     {"produit", code},
                     {"pv", pv},
                     {"tot_pv", pv},
                     {"devise", devise},
                     {"operation", annee},
                     {"date_operation", date},
                     {"nature", "PAIEMENT FRAIS"}});
  }
  // Kept as a member because saisie() copies it into each entry; a test that changes it first
  // changes the entries built afterwards.
  Row eleve;
};
