/*
 * Shows the proof of one tax payment by giving CadreImpression the titles, the card's lines and
 * the total, then answering its calls for the A4 page, the roll and the shared text. The operation
 * and the heading are taken once, at construction, so later prints work on the same data; only the
 * moment is passed in anew.
 */
#include "secteurs/taxes/imprimer_recu_taxes_screen.h"

ImprimerRecuTaxesScreen::ImprimerRecuTaxesScreen(Row operation, QWidget* parent)
    : CadreImpression(QStringLiteral("ImprimerRecuTaxesScreen"), QStringLiteral("Preuve de paiement"),
                      QStringLiteral("Recu_Taxe_"), parent),
      _op(std::move(operation)),
      _entete(EnteteRecuTaxes::lire()) {
  Libelles l;
  l.carte = QStringLiteral("Detail de l'operation");
  l.reimprimer = QStringLiteral("🖨  Reimprimer");
  l.thermique = QStringLiteral("Format Thermique (58mm)");
  setLibelles(l);
  // Reads the member, as the parameter operation was moved from in the initialiser list.
  construire(recuTaxes::lignesCarte(_op),
             std::pair{QStringLiteral("TOTAL PAYE"), recuTaxes::montantFormate(_op)});
}

QWidget* ImprimerRecuTaxesScreen::depuisArguments(const QVariantMap& args) {
  // A missing "operation" argument becomes an empty row.
  return new ImprimerRecuTaxesScreen(args.value(QStringLiteral("operation")).toMap());
}

QByteArray ImprimerRecuTaxesScreen::pdfA4(const QDateTime& moment) const {
  return recuTaxes::pdfA4(_op, _entete, moment);
}

QByteArray ImprimerRecuTaxesScreen::pdfThermique(const QDateTime& moment) const {
  return recuTaxes::pdfThermique(_op, _entete, moment);
}

QString ImprimerRecuTaxesScreen::textePartage(const QDateTime&) const {
  return recuTaxes::messagePartage(_op);
}

FormatPdf ImprimerRecuTaxesScreen::formatImpression(bool rouleau) const {
  return rouleau ? recuTaxes::formatTicket() : recuTaxes::formatA4();
}
