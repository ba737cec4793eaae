/*
 * Shows a screen that starts printing the consultation sheet while it is being built, and again at
 * each press of the print button. Both ways run the coroutine _openPrintDialog through
 * lancerTache; it counts the start, awaits the printing and turns the exceptions it catches into
 * notices. The screen may be gone when the wait ends, so what follows the wait checks that it
 * still exists.
 */
#include "secteurs/hopital/imprimer_consultation_screen.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/taches.h"
#include "impression/impression_routee.h"
#include "recus/elements_ecran_impression.h"
#include "secteurs/hopital/fiche_consultation.h"
#include "secteurs/hopital/soins_patient.h"
#include "ui/avis.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"

ImprimerConsultationScreen::ImprimerConsultationScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ImprimerConsultationScreen"));
  namespace ei = elementsImpression;
  auto* racine = disposition::colonne(this, {}, 0);
  QToolButton* fleche = nullptr;
  QHBoxLayout* ligne = nullptr;
  // The call fills fleche and ligne through their addresses; neither can be used before it.
  QFrame* barre = ei::barre(this, QStringLiteral("flecheFiche"), &fleche, &ligne);
  fleche->hide();  // the way back is "Retour", to a new register
  auto* titre = libelle::simple(QStringLiteral("Impression Pro Forma"), barre, "titre");
  ligne->addWidget(titre);
  ligne->addStretch();
  ligne->addWidget(new ImageTheme(QStringLiteral("assets/images/logomeruva.png"), QSize(40, 36), barre));
  racine->addWidget(barre);

  QVBoxLayout* centre = ei::colonneCentre();
  auto* texte = new QLabel(
      QStringLiteral("Vous pouvez réimprimer autant de fois en cliquant sur le bouton Imprimer"), this);
  texte->setObjectName(QStringLiteral("texteReimprimer"));
  texte->setWordWrap(true);
  texte->setAlignment(Qt::AlignCenter);
  centre->addWidget(texte);
  centre->addStretch();
  racine->addLayout(centre, 1);

  QVBoxLayout* bas = ei::colonneBas();
  _imprimer =
      ei::boutonBas(new QPushButton(QStringLiteral("Imprimer"), this), QStringLiteral("imprimer"), "danger");
  _retour =
      ei::boutonBas(new QPushButton(QStringLiteral("Retour"), this), QStringLiteral("retour"), "secondaire");
  bas->addWidget(_imprimer);
  bas->addWidget(_retour);
  racine->addLayout(bas);
  connect(_imprimer, &QPushButton::clicked, this,
          [this] { lancerTache(_openPrintDialog(), QStringLiteral("Fiche de consultation")); });
  connect(_retour, &QPushButton::clicked, this, [this] {
    // Without a navigator around the screen, the press does nothing.
    if (auto* nav = Navigateur::de(this)) nav->replaceAll(QStringLiteral("PatientsScreen"));
  });
  _imprimer->setFocus();
  // Kept last, once the layout and buttons exist: the coroutine runs at once up to its first wait,
  // so impressions() is already 1 when the constructor ends.
  lancerTache(_openPrintDialog(), QStringLiteral("Fiche de consultation"));
}

QCoro::Task<> ImprimerConsultationScreen::_openPrintDialog() {
  // Becomes null if the screen is destroyed during the wait, when `this` would dangle.
  QPointer<ImprimerConsultationScreen> self(this);
  // Counted before the wait, so a refused or failed printing counts too.
  ++_impressions;
  try {
    // The builder function itself is handed over, not a finished document.
    co_await ImpressionRoutee::layoutPdf(ficheConsultation::construire, UsageImpression::document);
  } catch (const RefusHopital& e) {
    if (self) Avis::attention(e.message(), 4000, window());
  } catch (const std::exception& e) {
    // Logged outside the check on self, so the error leaves a trace even when no screen remains to
    // show it.
    qWarning().noquote() << QStringLiteral("Erreur d'impression : ") + texteErreur(e);
    if (self) Avis::erreur(QStringLiteral("Erreur d'impression : ") + texteErreur(e), 4000, window());
  }
}
