/*
 * Decides whether a client's loyalty points may be spent, asking for the client's secret code when
 * the account has one. FideliteCodeGuard::autoriser looks up the account and settles the cases
 * where no code can be asked; otherwise DialogueCodeFidelite::demander opens the dialog and waits
 * for its end. Inside the dialog, valider locks the form and verifier checks the code, then closes
 * with 1 for a good code, or with 0 once the tries are used up. Control passes through several
 * suspensions, so dialogs and screens are held in QPointers and tested again after each wait.
 */
#include "fidelite/fidelite_code_guard.h"

#include <qcoro/qcorosignal.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include "core/taches.h"
#include "fidelite/fidelite_reglages_service.h"
#include "fidelite/fidelite_service.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/clavier.h"
#include "ui/icone_theme.h"
#include "ui/libelle.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace {
// The code dialog currently open, if there is one. demander sets and clears it and ouvert reads
// it; being a QPointer, it also becomes null by itself if the dialog is destroyed.
QPointer<DialogueCodeFidelite> dialogueCodeOuvert;

// True only if the widget still exists and is on screen. It is asked again after each lookup,
// because the user may have left the screen during the wait.
bool estMontreGarde(const QPointer<QWidget>& w) { return w && w->isVisible(); }

void avertirGarde(QWidget* contexte, const QString& texte) {
  BarreMessage::montrer(contexte, texte, 5000, theme::kOrangeAvertissement);
}

QIcon cadenasGarde() {
  return iconeTheme([](QPainter& p, const QSizeF& t, const QColor& c) {
    p.setPen(QPen(c, t.width() / 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QRectF corps(t.width() * 0.2, t.height() * 0.45, t.width() * 0.6, t.height() * 0.45);
    p.drawRoundedRect(corps, t.width() * 0.06, t.width() * 0.06);
    QPainterPath anse;
    anse.moveTo(t.width() * 0.32, t.height() * 0.45);
    anse.lineTo(t.width() * 0.32, t.height() * 0.3);
    // The arc starts at 180 degrees, on the left, and turns by -180, which is clockwise over the
    // top, to end on the right at x = 0.32 + 0.36 = 0.68. The last line then goes straight down to
    // the body.
    anse.arcTo(QRectF(t.width() * 0.32, t.height() * 0.1, t.width() * 0.36, t.height() * 0.36), 180, -180);
    anse.lineTo(t.width() * 0.68, t.height() * 0.45);
    p.drawPath(anse);
  });
}
}  // namespace

DialogueCodeFidelite::DialogueCodeFidelite(QWidget* parent, CompteFidelite compte)
    : QDialog(parent), _compte(std::move(compte)) {
  setObjectName(QStringLiteral("dialogueCodeFidelite"));
  setWindowTitle(QStringLiteral("Code secret du client"));
  setModal(true);
  setMinimumWidth(420);
  // Room under the field for the message of a wrong code.
  setMinimumHeight(420);

  auto* col = new QVBoxLayout(this);
  col->setSpacing(12);
  auto* titre = libelle::simple(QStringLiteral("Code secret du client"), nullptr, "titre");
  col->addWidget(titre);

  auto* texte = new QLabel(
      QStringLiteral("Demandez son code à ") + _compte.client +
      QStringLiteral(", et laissez-le le saisir : ses points ne doivent être dépensés que par lui."));
  texte->setObjectName(QStringLiteral("texteCodeFidelite"));
  // The text contains the client's name. Plain text stops QLabel from guessing the format and
  // treating characters such as < in a name as markup.
  texte->setTextFormat(Qt::PlainText);
  texte->setWordWrap(true);
  col->addWidget(texte);

  auto* note = new QLabel(
      QStringLiteral("Un code oublié ne se retrouve pas, il se remplace, depuis Comptes de fidélité."));
  note->setTextFormat(Qt::PlainText);
  note->setWordWrap(true);
  note->setProperty("role", "petit");
  col->addWidget(note);

  auto* libelle = new QLabel(QStringLiteral("Code secret"));
  col->addWidget(libelle);
  _champ = new QLineEdit;
  _champ->setObjectName(QStringLiteral("champCodeFidelite"));
  _champ->setEchoMode(QLineEdit::Password);
  _champ->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
  _champ->setPlaceholderText(QStringLiteral("Code secret"));
  _champ->addAction(cadenasGarde(), QLineEdit::LeadingPosition);
  _champ->setMinimumHeight(40);
  libelle->setBuddy(_champ);
  col->addWidget(_champ);

  _annuler =
      bouton::simple(QStringLiteral("Annuler"), nullptr, "discret", QStringLiteral("boutonAnnulerCode"));
  // In a QDialog, Enter also presses an auto-default button. Turning this off on both buttons
  // leaves Enter to returnPressed alone; otherwise the same key could trigger Annuler or validate
  // a second time.
  _annuler->setAutoDefault(false);
  _valider = bouton::regle(new BoutonOccupe(QStringLiteral("Valider")), "primaire",
                           QStringLiteral("boutonValiderCode"));
  _valider->setAutoDefault(false);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  boutons->addWidget(_annuler);
  boutons->addWidget(_valider);
  col->addStretch();
  col->addLayout(boutons);

  connect(_annuler, &QPushButton::clicked, this, [this] {
    if (!_occupe) done(0);
  });
  connect(_valider, &QPushButton::clicked, this, &DialogueCodeFidelite::valider);
  connect(_champ, &QLineEdit::returnPressed, this, &DialogueCodeFidelite::valider);
  clavier::retour(this);
  clavier::premierFocus(this, _champ);
}

// Locks or frees the form while a check is running. Disabling the field also takes the keyboard
// focus away from it, which verifier has to restore afterwards.
void DialogueCodeFidelite::setOccupe(bool occupe) {
  _occupe = occupe;
  _champ->setEnabled(!occupe);
  _annuler->setEnabled(!occupe);
  _valider->setOccupe(occupe);
}

void DialogueCodeFidelite::valider() {
  const QString code = _champ->text().trimmed();
  // An empty code, or one made of spaces, is ignored and costs no try. The test of _occupe stops a
  // second Enter from starting another check while the first is pending.
  if (_occupe || code.isEmpty()) return;
  setOccupe(true);
  lancerTache(verifier(code), QStringLiteral("Code secret fidélité"));
}

// Checks one code and then closes the dialog or prepares the next try. A check that throws counts
// as a wrong code and uses up a try like any other.
QCoro::Task<> DialogueCodeFidelite::verifier(QString code) {
  QPointer<DialogueCodeFidelite> self(this);
  bool bon = false;
  try {
    bon = co_await FideliteService::verifierCode(_compte, code);
  } catch (const std::exception&) {
    bon = false;  // an account that cannot be read never lets the points go
  }
  // The dialog can be closed or destroyed while the check runs. Its result has then already been
  // given, so a late answer must not call done again or use up a try.
  if (!self || !isVisible()) co_return;
  if (bon) {
    done(1);
    co_return;
  }
  --_essais;
  _champ->clear();
  setOccupe(false);
  // Has to come after setOccupe(false), since a disabled field cannot take the focus.
  _champ->setFocus();
  if (_essais <= 0) {
    done(0);
    co_return;
  }
  // Makes both words agree with the number: 2 gives "2 essais restants." and 1 gives "1 essai
  // restant."
  const QString s = _essais >= 2 ? QStringLiteral("s") : QString();
  BarreMessage::montrer(this,
                        QStringLiteral("Code incorrect. ") + QString::number(_essais) +
                            QStringLiteral(" essai") + s + QStringLiteral(" restant") + s + QLatin1Char('.'),
                        4000, theme::kRougeErreur);
}

DialogueCodeFidelite* DialogueCodeFidelite::ouvert() { return dialogueCodeOuvert.data(); }

// Returns true only if the dialog finished with 1. Cancelling, Escape and running out of tries all
// end with 0, hence false.
QCoro::Task<bool> DialogueCodeFidelite::demander(QWidget* parent, CompteFidelite compte) {
  QPointer<DialogueCodeFidelite> d = new DialogueCodeFidelite(parent, compte);
  dialogueCodeOuvert = d;
  poserVoile(d);
  // open returns at once, unlike exec, so no nested event loop runs; the coroutine is resumed by
  // the finished signal instead.
  d->open();
  // Deleted by hand: with delete-on-close the dialog would die before this coroutine resumes.
  const int resultat = co_await qCoro(d.data(), &QDialog::finished);
  // Cleared only if it still points to this dialog, so that another one opened in the meantime
  // stays registered.
  if (dialogueCodeOuvert == d) dialogueCodeOuvert.clear();
  if (d) d->deleteLater();
  co_return resultat == 1;
}

// Until a code can be asked, the answer is !exige: with the setting on, the points are refused and
// a warning is shown if the screen is still there; with it off, they are allowed silently. This
// covers a blank account id, an account not found or not readable, and an account without a code.
// Once the account has a code it is asked for, whatever the setting.
QCoro::Task<bool> FideliteCodeGuard::autoriser(QWidget* contexte, QString compteIu, QString client) {
  QPointer<QWidget> ctx(contexte);
  // Read once at the start, so a change of the setting during the lookup cannot make the warning
  // and the answer disagree.
  const bool exige = FideliteReglagesService::codeExige();
  compteIu = compteIu.trimmed();
  if (compteIu.isEmpty()) {
    if (exige && estMontreGarde(ctx))
      avertirGarde(ctx,
                   QStringLiteral(
                       "Ce client n'a pas de compte de fidélité : ses points ne peuvent pas être utilisés."));
    co_return !exige;
  }
  std::optional<CompteFidelite> compte;
  try {
    compte = co_await FideliteService::parIu(compteIu);
  } catch (const std::exception&) {
    // A failed lookup is treated like an account that was not found and goes through the branch
    // just below.
    compte.reset();
  }
  if (!compte) {
    if (exige && estMontreGarde(ctx))
      avertirGarde(
          ctx, QStringLiteral("Compte de fidélité introuvable sur ce poste. Attendez la synchronisation, ou "
                              "encaissez sans les points."));
    co_return !exige;
  }
  if (!compte->aUnCode) {
    if (exige && estMontreGarde(ctx))
      avertirGarde(ctx, QStringLiteral("Aucun code secret posé sur le compte de ") +
                            (compte->client.isEmpty() ? client : compte->client) +
                            QStringLiteral(". Posez-en un depuis Comptes de fidélité, puis recommencez."));
    co_return !exige;
  }
  // With the screen gone or hidden there is nobody to type the code, so the answer is no, even
  // when the setting does not require one.
  if (!estMontreGarde(ctx)) co_return false;
  co_return co_await DialogueCodeFidelite::demander(ctx, *compte);
}
