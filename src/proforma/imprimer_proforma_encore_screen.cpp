#include "proforma/imprimer_proforma_encore_screen.h"

#include <QBoxLayout>
#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "core/erreur.h"
#include "core/preference.h"
#include "core/taches.h"
#include "impression/impression_routee.h"
#include "proforma/bon_elements.h"
#include "proforma/imprimer_proforma_encore_document.h"
#include "ui/clavier.h"
#include "ui/navigateur.h"

namespace imprimerProformaEncoreScreen {
namespace {

QCoro::Task<QByteArray> document(FormatPdf format, QString facture, QString client, bool enLigne) {
  const FactureProforma f = co_await factureProforma::_loadProformaFacture(
      facture, preference::texte("idm"), preference::texte("idsuc"), enLigne);
  co_return duplicataProforma::construire(EnteteDuplicataProforma::depuisPreferences(facture, client), f,
                                          format, duplicataProforma::dateImpression());
}
ConstructeurPdf constructeur(QString facture, QString client, bool enLigne) {
  return [facture, client, enLigne](FormatPdf format) {
    return imprimerProformaEncoreScreen::document(format, facture, client, enLigne);
  };
}
}  // namespace
}  // namespace imprimerProformaEncoreScreen

ImprimerProformaEncoreScreen::ImprimerProformaEncoreScreen(QString facture, QString client, QWidget* parent)
    : QWidget(parent), _facture(std::move(facture)), _client(std::move(client)) {
  setObjectName(QStringLiteral("ImprimerProformaEncoreScreen"));
  QVBoxLayout* corps = elementsBon::corpsImpression(this, QStringLiteral("ImprimerProformaEncore"),
                                                    QStringLiteral("Impression Pro forma"),
                                                    QStringLiteral("texteImprimerProformaEncore"), 18);
  const auto bouton = [&](const QString& titre, const QString& nom, const char* role) {
    auto* b = new QPushButton(titre, this);
    elementsBon::boutonImpression(corps, b, nom, role);
    corps->addSpacing(8);
    return b;
  };
  _imprimer = bouton(QStringLiteral("Imprimer"), QStringLiteral("imprimerProformaEncore"), "danger");
  _retour = bouton(QStringLiteral("Retour"), QStringLiteral("retourImprimerProformaEncore"), "secondaire");

  connect(_imprimer, &QPushButton::clicked, this,
          [this] { lancerTache(_openPrintDialog(), QStringLiteral("Pro forma : duplicata")); });
  connect(_retour, &QPushButton::clicked, this,
          [this] { Navigateur::de(this)->replaceAll(QStringLiteral("VentesScreen")); });
  clavier::premierFocus(this, _imprimer);
  clavier::actionPrincipale(this, _imprimer);
  clavier::retour(this, [this] { _retour->click(); });

  // The lines are read in the mode, so it is known before the first print.
  _getOperationDetails();
  lancerTache(_openPrintDialog(), QStringLiteral("Pro forma : duplicata"));
}

ImprimerProformaEncoreScreen::~ImprimerProformaEncoreScreen() = default;

void ImprimerProformaEncoreScreen::_getOperationDetails() {
  _enLigne = preference::texte("internet_only", QStringLiteral("non")) == QLatin1String("oui");
}

QCoro::Task<> ImprimerProformaEncoreScreen::_openPrintDialog() {
  QPointer<ImprimerProformaEncoreScreen> self(this);
  try {
    co_await ImpressionRoutee::layoutPdf(
        imprimerProformaEncoreScreen::constructeur(_facture, _client, _enLigne), UsageImpression::document);
  } catch (const std::exception& e) {
    // The screen stays usable: "Imprimer" tries again.
    qWarning().noquote() << QStringLiteral("Erreur impression duplicata proforma : ") + texteErreur(e);
  }
  if (!self) co_return;
  ++_impressions;
  Q_EMIT impressionTerminee();
}
