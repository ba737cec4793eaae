#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "core/libelles_codes.h"
#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"
#include "support/page_pdf.h"
#include "support/texte_affiche.h"

namespace {
QByteArray pdfDe(const QString& texte) {
  DocumentPdf doc(FormatPdf::a4());
  doc.ajouter<TextePdf>(texte, StylePdf{11});
  return doc.produire();
}
}  // namespace

TEST(TexteAffiche, TrouveLesCodesGardesMontresBruts) {
  const struct {
    const char* texte;
    QStringList attendus;
  } cas[] = {
      {"Chambre 101 · 2 nuitee", {"nuitee"}},
      {"Statut : en_cours", {"en_cours"}},
      {"Statut : partiel", {"partiel"}},
      {"F-0001 · Solde 0 FC · payee", {"payee"}},
      {"Type de mouvement\ndepot", {"depot"}},
      {"Ventes (3 x demi_journee)", {"demi_journee"}},
      // The display names, and a code that is a French word inside a sentence, are fine.
      {"Chambre 101 · 2 nuit(s)", {}},
      {"Statut : Partiel", {}},
      {"Paiement partiel du loyer", {}},
      {"Frais de retrait : 500 FC", {}},
      {"Dépôt · Émise · Payée · En cours", {}},
      {"Réf. depot_2026", {}},
  };
  for (const auto& c : cas)
    EXPECT_EQ(texteAffiche::codesBruts(QString::fromUtf8(c.texte)), c.attendus) << c.texte;
}

TEST(TexteAffiche, TrouveLesNombresEcritsALaFaconDesMachines) {
  const struct {
    const char* texte;
    QStringList attendus;
  } cas[] = {
      {"Total : 15000.00", {"15000.00"}},
      {"Taux 2800.0", {"2800.0"}},
      {"Taux: 250.0%", {"250.0"}},
      {"500.00 USD", {"500.00"}},
      {"Solde actuel : 0.0", {"0.0"}},
      {"2.0 × 1 500 FC", {"2.0"}},
      {"15 000 FC · 2 × · 250 % · 2,50 $ · 1.5 kg", {}},
      {"192.168.1.10 · 30.12.2026 · v2.0", {}},
  };
  for (const auto& c : cas)
    EXPECT_EQ(texteAffiche::nombresBruts(QString::fromUtf8(c.texte)), c.attendus) << c.texte;
}

// The check every test runs on the PDFs it reads: a document that shows a code or a machine number
// fails the test; the same document written through the kit does not.
TEST(TexteAffiche, UnPdfLuQuiMontreUnCodeOuUnNombreBrutFaitEchouerLEssai) {
  EXPECT_NONFATAL_FAILURE(textePdf(pdfDe(QStringLiteral("Statut : emise"))),
                          "Code gardé montré brut : emise");
  EXPECT_NONFATAL_FAILURE(textePdf(pdfDe(QStringLiteral("Montant 15000.00"))),
                          "Nombre écrit à la façon des machines : 15000.00");
  const QString propre = QStringLiteral("Statut : ") + libellesCodes::libelleCode(QStringLiteral("emise")) +
                         QStringLiteral(" · ") + libellesCodes::quantiteUnites(2, QStringLiteral("nuitee"));
  EXPECT_EQ(textePdf(pdfDe(propre), BlancsPdf::Ordinaires).trimmed(), "Statut : Émise · 2 nuit(s)");
}

TEST(TexteAffiche, LesTextesVisiblesDUnEcranSontLusPourLeControle) {
  QWidget ecran;
  auto* l = new QVBoxLayout(&ecran);
  l->addWidget(new QLabel(QStringLiteral("Statut : emise")));
  auto* cache = new QLabel(QStringLiteral("depot"));
  l->addWidget(cache);
  cache->hide();
  ecran.show();
  EXPECT_EQ(texteAffiche::codesBruts(texteAffiche::textesVisibles(&ecran)), QStringList{"emise"});
}
