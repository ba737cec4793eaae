/*
 * Runs one table of typed amounts through the money field of two registers, destinations and
 * rental articles, by way of their common base RegistreTransportEcran. For each amount the form is
 * opened, its other required field filled, the amount typed and saved, then the message or the
 * stored row is checked. The accepted amount stays last, because the refusals before it expect an
 * empty table.
 */
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "fixture_accueil_transport.h"
#include "secteurs/transport/destinations_page.h"
#include "secteurs/transport/location_item_page.h"
#include "support/fixtures.h"

namespace montantsSaisisTest {

namespace {
// One register's row of the table. remplir must leave the money field as the sole cause of a
// refusal, or the message compared would be another field's.
struct Registre {
  const char* nom;
  std::function<RegistreTransportEcran*()> creer;
  const char* table;
  const char* champ;    // the money field
  const char* libelle;  // how its refusals name it
  const char* texte;    // the refusal's own words, before the reason
  const char* colonne;
  std::function<void(RegistreTransportEcran*)> remplir;  // the other required fields
};
}  // namespace

class MontantsSaisisTransport : public FixtureAccueilTransport {
 protected:
  // Pins the local mode, so plain TEST_F tests can use a fixture that other suites run with a
  // parameter.
  bool enLigne() const override { return false; }
};

// Each register's money field refuses what is no price, names itself and stores nothing; grouped
// thousands and a decimal comma are read.
TEST_F(MontantsSaisisTransport, ChaqueRegistreLitSonMontantParLeLecteurCommun) {
  const Registre registres[] = {
      {"destinations", [] { return new DestinationsPage; }, "destination_libelle", "montant", "Montant",
       "Veuillez entrer un montant valide", "montant",
       [](RegistreTransportEcran* e) { e->findChild<QLineEdit*>("libelle")->setText("Kananga"); }},
      {"articles", [] { return new LocationItemPage; }, "loc_items", "prixUnitaire", "Prix unitaire",
       "Veuillez entrer un prix valide", "prix_unitaire",
       [](RegistreTransportEcran* e) { e->findChild<QLineEdit*>("designation")->setText("Camion"); }},
  };
  const struct {
    const char* saisi;
    const char* raison;  // empty: accepted
  } cas[] = {{"-25000", "un montant ne peut pas être négatif."},
             {"abc", "« abc » n'est pas un nombre."},
             {"0,001", "deux décimales au plus."},
             {"1 500,50", ""}};
  for (const Registre& r : registres) {
    SCOPED_TRACE(r.nom);
    RegistreTransportEcran* e = r.creer();
    _nav->push(e);
    ASSERT_TRUE(attendreQue([e] { return !e->chargement(); }));
    for (const auto& c : cas) {
      SCOPED_TRACE(c.saisi);
      e->ouvrirFormulaire();
      r.remplir(e);
      e->findChild<QLineEdit*>(r.champ)->setText(QString::fromUtf8(c.saisi));
      e->findChild<QPushButton*>("enregistrer")->click();
      if (*c.raison) {
        // For "0,001" on destinations this gives "Veuillez entrer un montant valide — Montant :
        // deux décimales au plus."
        const QString attendu = QString::fromUtf8(r.texte) + QString::fromUtf8(" — ") +
                                QString::fromUtf8(r.libelle) + " : " + QString::fromUtf8(c.raison);
        EXPECT_TRUE(attendreQue([&] { return message(e).texte == attendu; }))
            << message(e).texte.toStdString();
        // Pending events run first, so that a write queued behind the message would show in the
        // table.
        epuiserEvenements();
        EXPECT_TRUE(stockees(r.table).isEmpty());
      } else {
        // The count of one also confirms that the three refusals stored nothing.
        ASSERT_TRUE(attendreQue([&] { return stockees(r.table).size() == 1; }));
        EXPECT_DOUBLE_EQ(stockees(r.table)[0].value(r.colonne).toDouble(), 1500.5);
      }
    }
  }
}

}  // namespace montantsSaisisTest
