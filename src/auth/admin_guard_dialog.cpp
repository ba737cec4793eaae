/*
 * Asks for a password in a modal dialog and turns the outcome into a bool for the awaiting caller.
 * demander() creates the dialog, opens it without blocking the event loop and waits for its
 * finished signal. The dialog closes with 1 when the supplied test accepts the text and with 0
 * otherwise, and that number is what demander() translates. The test itself belongs to the caller,
 * so this code knows nothing of how a password is judged.
 */
#include "auth/admin_guard_dialog.h"

#include <qcoro/qcorosignal.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/defilement.h"
#include "ui/theme.h"

namespace {
// Tracks the latest dialog without owning it, and becomes null by itself when that dialog is
// destroyed.
QPointer<DialogueAdminGuard> dialogueGardeOuvert;
}  // namespace

DialogueAdminGuard::DialogueAdminGuard(QWidget* parent, const QString& raison, Accepte accepte)
    : QDialog(parent), _accepte(std::move(accepte)) {
  setObjectName(QStringLiteral("dialogueAdminGuard"));
  setWindowTitle(QStringLiteral("Autorisation Admin"));
  setModal(true);
  setMinimumWidth(380);

  auto* contenu = new QWidget;
  auto* col = new QVBoxLayout(contenu);
  col->setSpacing(12);
  auto* titre = new QLabel(QStringLiteral("Autorisation Admin"));
  QFont ft = titre->font();
  ft.setPointSizeF(ft.pointSizeF() * 1.3);
  ft.setBold(true);
  titre->setFont(ft);
  col->addWidget(titre);

  auto* texte =
      new QLabel(raison.isEmpty() ? QStringLiteral("Cette action exige le mot de passe Admin.")
                                  : QStringLiteral("Cette action exige le mot de passe Admin :\n") + raison);
  texte->setObjectName(QStringLiteral("texteAdminGuard"));
  // Plain text keeps a reason that contains characters such as "<" from being interpreted as
  // markup.
  texte->setTextFormat(Qt::PlainText);
  texte->setWordWrap(true);
  col->addWidget(texte);

  auto* note = new QLabel(QStringLiteral(
      "Réglage d'entreprise. Un Admin peut le désactiver dans Profil → « Conditionner la suppression ou la "
      "modification par un mot de passe Admin »."));
  note->setTextFormat(Qt::PlainText);
  note->setWordWrap(true);
  QFont fn = note->font();
  fn.setPointSize(12);
  note->setFont(fn);
  note->setProperty("role", "discret");
  col->addWidget(note);

  auto* libelle = new QLabel(QStringLiteral("Mot de passe Admin"));
  col->addWidget(libelle);
  _champ = new QLineEdit;
  _champ->setObjectName(QStringLiteral("champMdpAdmin"));
  _champ->setEchoMode(QLineEdit::Password);
  _champ->setPlaceholderText(QStringLiteral("Mot de passe Admin"));
  _champ->addAction(QIcon::fromTheme(QStringLiteral("object-locked")), QLineEdit::LeadingPosition);
  _champ->setMinimumHeight(40);
  libelle->setBuddy(_champ);
  col->addWidget(_champ);

  // Only the texts and the field scroll; the buttons are laid out outside this area and stay
  // visible on a low screen.
  auto* zone = defilement::zone(nullptr);
  zone->setWidget(contenu);

  auto* annuler =
      bouton::simple(QStringLiteral("Annuler"), nullptr, {}, QStringLiteral("boutonAnnulerAdmin"));
  annuler->setFlat(true);
  // Both buttons give up auto-default so that Enter in the field does not also click one of them;
  // returnPressed alone handles that key.
  annuler->setAutoDefault(false);
  auto* valider =
      bouton::simple(QStringLiteral("Valider"), nullptr, "primaire", QStringLiteral("boutonValiderAdmin"));
  valider->setAutoDefault(false);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  boutons->addWidget(annuler);
  boutons->addWidget(valider);

  auto* racine = new QVBoxLayout(this);
  racine->addWidget(zone);
  racine->addLayout(boutons);

  // Escape ends in the same result, since QDialog's rejection code is also 0.
  connect(annuler, &QPushButton::clicked, this, [this] { done(0); });
  connect(valider, &QPushButton::clicked, this, &DialogueAdminGuard::valider);
  // The test runs once per Enter, and its answer becomes the dialog's result directly, without
  // going through valider().
  connect(_champ, &QLineEdit::returnPressed, this, [this] { done(_accepte(_champ->text()) ? 1 : 0); });
  _champ->setFocus();
}

void DialogueAdminGuard::valider() {
  if (_accepte(_champ->text())) {
    done(1);
    return;
  }
  BarreMessage::montrer(this, QStringLiteral("Mot de passe incorrect"), 4000, theme::kRougeErreur,
                        BarreMessage::Forme::Flottante);
}

DialogueAdminGuard* DialogueAdminGuard::ouvert() { return dialogueGardeOuvert.data(); }

QCoro::Task<bool> DialogueAdminGuard::demander(QWidget* parent, QString raison, Accepte accepte) {
  QPointer<DialogueAdminGuard> d = new DialogueAdminGuard(parent, raison, std::move(accepte));
  // Set before open(), so that ouvert() already finds the dialog while this coroutine is
  // suspended.
  dialogueGardeOuvert = d;
  d->open();
  d->champ()->setFocus();
  // Deleted by hand: with delete-on-close the dialog would die before this coroutine resumes.
  const int resultat = co_await qCoro(d.data(), &QDialog::finished);
  // The pointer may be null here if the parent destroyed the dialog; the result was copied out
  // beforehand, so the return does not need the dialog.
  if (d) d->deleteLater();
  co_return resultat == 1;
}
