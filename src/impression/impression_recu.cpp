/*
 * Sends a finished receipt to print and builds the dialog that asks for its format. The two halves
 * are independent: the dialog reports through its callbacks, and the caller starts the print from
 * there. Printing builds the PDF, passes it to ImpressionRoutee and reports failures on the screen
 * if it still exists. The dialog keeps the current choice in a string shared by its radio buttons
 * and its print button.
 */
#include "impression/impression_recu.h"

#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>

#include "core/erreur.h"
#include "impression/impression_routee.h"
#include "impression/largeur_ticket.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/voile.h"

namespace impressionRecu {

// The arguments are taken by value because the coroutine outlives the call. The QPointer becomes
// null if the screen is destroyed in the meantime.
QCoro::Task<> imprimer(QPointer<QWidget> ecran, RecuAImprimer recu, std::function<void(bool)> occupe,
                       std::function<void(QWidget*, const QString&)> echec) {
  // Leaves before occupe is called, so the busy state of the running print is untouched.
  if (recu.dejaEnCours) co_return;
  occupe(true);
  try {
    const QByteArray pdf = recu.document();
    OptionsImpression options;
    options.nom = recu.nom;
    if (recu.rouleau) options.format = FormatPdf::rouleau(LargeurTicket::largeurPdfOu(58 * kPointsParMm));
    // The receipt is already laid out, so the same bytes are returned whatever format is asked
    // for.
    ConstructeurPdf constructeur = [pdf](FormatPdf) -> QCoro::Task<QByteArray> { co_return pdf; };
    co_await ImpressionRoutee::layoutPdf(std::move(constructeur), UsageImpression::recu, options);
  } catch (const std::exception& e) {
    const QString erreur = texteErreur(e);
    qWarning().noquote() << QStringLiteral("Erreur impression: ") + erreur;
    // The screen may have closed during the wait; the failure is then only logged.
    if (ecran) {
      if (echec)
        echec(ecran, erreur);
      else
        BarreMessage::montrer(ecran, QStringLiteral("Erreur impression: ") + erreur, 4000);
    }
  }
  // Reached after success and after a reported failure, so the screen does not stay busy.
  if (ecran) occupe(false);
}

// The label is held as a bare pointer, so its text must live until the dialog has been built; a
// string literal does.
QList<ChoixFormatRecu> choixRouleauA4(const char* libelleRouleau) {
  return {{"thermique", libelleRouleau}, {"a4", "Format A4"}};
}

QDialog* dialogueFormat(QWidget* ecran, const DialogueFormatRecu& f,
                        std::function<void(const QString&)> choisi, std::function<void()> imprimer) {
  auto* d = new QDialog(ecran->window());
  d->setObjectName(QStringLiteral("formatImpression"));
  d->setWindowTitle(QStringLiteral("Format d'impression"));
  // The dialog deletes itself once closed, so the returned pointer must not be used after that.
  d->setAttribute(Qt::WA_DeleteOnClose);
  auto* l = disposition::colonne(d, {24, 20, 24, 20});
  l->addWidget(libelle::simple(QStringLiteral("Format d'impression"), d, "titre"));
  // Held by the dialog's buttons: the choice waits there for Imprimer when it is not kept at once.
  auto enAttente = std::make_shared<QString>(f.format);
  for (const ChoixFormatRecu& c : f.choix) {
    const QString valeur = QString::fromLatin1(c.valeur);
    auto* radio = new QRadioButton(QString::fromUtf8(c.libelle), d);
    radio->setObjectName(QStringLiteral("format_") + valeur);
    // Set before the signal is connected, so the initial choice does not call choisi. If no choice
    // matches, none is checked and enAttente still holds the format given.
    radio->setChecked(f.format == valeur);
    const bool immediat = f.choixImmediat;
    // Changing the choice fires toggled on two buttons, the one released and the one checked; only
    // the latter counts.
    QObject::connect(radio, &QRadioButton::toggled, d, [=](bool oui) {
      if (!oui) return;
      *enAttente = valeur;
      if (immediat) choisi(valeur);
    });
    l->addWidget(radio);
    if (c.aide) {
      auto* aide = libelle::simple(QString::fromUtf8(c.aide), d, "discret");
      aide->setContentsMargins(26, 0, 0, 6);
      l->addWidget(aide);
    }
  }
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annulerFormat"));
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  auto* ok = bouton::simple(QStringLiteral("Imprimer"), d, "primaire", QStringLiteral("imprimerFormat"));
  QObject::connect(ok, &QPushButton::clicked, d,
                   [d, enAttente, immediat = f.choixImmediat, choisi, imprimer = std::move(imprimer)] {
                     d->accept();
                     // The choice is passed on before imprimer runs, so the print can use it. With
                     // immediate choice it was already reported when the button was checked.
                     // Capturing the shared string keeps it alive here.
                     if (!immediat) choisi(*enAttente);
                     imprimer();
                   });
  boutons->addWidget(annuler);
  boutons->addWidget(ok);
  l->addLayout(boutons);
  if (f.entreeImprime) clavier::actionPrincipale(d, ok);
  poserVoile(d);
  // Unlike exec, open returns at once; the outcome comes through the callbacks.
  d->open();
  return d;
}

}  // namespace impressionRecu
