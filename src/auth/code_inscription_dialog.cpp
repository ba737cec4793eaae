/*
 * Asks for the six-digit code sent during sign-up, has the server check it and returns the
 * server's answer to the awaiting caller. Typing the sixth digit, pressing Enter, pasting or
 * clicking the button all lead to verifierTache(); a new code goes through renvoyerTache(). Both
 * share _appeler() for the request and its transport errors, and the busy flag keeps them from
 * overlapping. A one-second countdown holds back the resend button. Closing sets _ferme, which
 * each coroutine checks after its wait before touching the widgets again.
 */
#include "auth/code_inscription_dialog.h"

#include <qcoro/qcorosignal.h>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/horloge.h"
#include "core/taches.h"
#include "ui/barre_attente.h"
#include "ui/bouton.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/saisie.h"
#include "ui/theme.h"

namespace {
// Does not own the dialog; it reads as null once the dialog has been deleted.
QPointer<CodeInscriptionDialog> dialogueCodeOuvert;

QIcon iconePressePapiers(const QColor& couleur) {
  // Drawn at 48 pixels, twice the 24-pixel size the button shows it at.
  QPixmap image(48, 48);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(couleur, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawRoundedRect(QRectF(9, 8, 30, 36), 4, 4);
  p.setBrush(couleur);
  p.drawRoundedRect(QRectF(17, 4, 14, 8), 2, 2);
  p.setBrush(Qt::NoBrush);
  for (int y : {22, 29, 36}) p.drawLine(QPointF(16, y), QPointF(32, y));
  return QIcon(image);
}

// Only a JSON true counts: a missing key, 1 or the text "true" all give false.
bool drapeauVrai(const QJsonObject& o, const char* cle) {
  const QJsonValue v = o.value(QLatin1String(cle));
  return v.isBool() && v.toBool();
}

// Built outside the coroutines: GCC 12 cannot keep a brace list alive across a suspension.
ChampsFormulaire champsCodeInscription(const QString& action, const QString& ref, const QString& code) {
  ChampsFormulaire champs;
  champs.append({QStringLiteral("action"), action});
  champs.append({QStringLiteral("ref"), ref});
  // A resend passes no code, so the field is left out instead of being sent empty.
  if (!code.isEmpty()) champs.append({QStringLiteral("code"), code});
  return champs;
}

// Accepts a field sent either as text or as a number; null, booleans and a missing key give an
// empty text.
QString texteCode(const QJsonValue& v) {
  if (v.isString()) return v.toString();
  if (v.isDouble()) return QString::number(v.toDouble());
  return {};
}
}  // namespace

// Reads a whole number sent as a JSON number or as text, else gives the default: 60 and " 60 "
// give 60, while 60.5 and "60s" give the default. Negative values pass through, so the countdown
// code clamps them itself.
int CodeInscriptionDialog::_entier(const QJsonValue& valeur, int defaut) {
  if (valeur.isDouble()) {
    const double d = valeur.toDouble();
    // The limit of 1e9 keeps the result inside the range of an int.
    if (d == static_cast<double>(static_cast<qint64>(d)) && std::abs(d) < 1e9) return static_cast<int>(d);
    return defaut;
  }
  if (valeur.isString()) {
    bool ok = false;
    const int n = valeur.toString().trimmed().toInt(&ok);
    return ok ? n : defaut;
  }
  return defaut;
}

// Builds the text from the channels the server reports as used. With both flags true it reads "par
// WhatsApp au … et par e-mail à …", followed by the validity in minutes, 15 if the answer gives
// none.
QString CodeInscriptionDialog::_messageEnvoi(const QJsonObject& r) {
  const bool parWhatsapp = drapeauVrai(r, "whatsapp");
  const bool parEmail = drapeauVrai(r, "email");
  QStringList canaux;
  if (parWhatsapp)
    canaux << QStringLiteral("par WhatsApp au ") + texteCode(r.value(QStringLiteral("telephone_masque")));
  if (parEmail)
    canaux << QStringLiteral("par e-mail à ") + texteCode(r.value(QStringLiteral("email_masque")));
  // With no channel reported, the server's own message is shown as it is, or a general sentence if
  // there is none; the validity and the spam hint are then left out.
  if (canaux.isEmpty()) {
    const QJsonValue m = r.value(QStringLiteral("message"));
    return m.isString() ? m.toString() : QStringLiteral("Un code de vérification vous a été envoyé.");
  }
  QString texte = QStringLiteral("Code envoyé ") + canaux.join(QStringLiteral(" et ")) +
                  QStringLiteral(". Il est valable ") +
                  QString::number(_entier(r.value(QStringLiteral("expire_minutes")), 15)) +
                  QStringLiteral(" minutes.");
  if (parWhatsapp && parEmail)
    texte += QStringLiteral(
        "\n\nC'est le MÊME code sur WhatsApp et par e-mail : utilisez celui que vous recevez en premier.");
  if (parEmail) texte += QStringLiteral("\nPas d'e-mail ? Regardez dans « Spam » ou « Indésirables ».");
  return texte;
}

CodeInscriptionDialog::CodeInscriptionDialog(QWidget* parent, const QJsonObject& reponse) : QDialog(parent) {
  setObjectName(QStringLiteral("CodeInscriptionDialog"));
  setWindowTitle(QStringLiteral("Vérification de votre compte"));
  setModal(true);
  setFixedWidth(460);
  // Goes back to the server with each check and each resend, to say which sign-up the code belongs
  // to.
  _ref = texteCode(reponse.value(QStringLiteral("ref")));

  auto* colonne = disposition::colonne(this, {24, 22, 24, 18}, 12);

  auto* titre =
      libelle::simple(QStringLiteral("Vérification de votre compte"), this, {}, QStringLiteral("titreCode"));
  QFont ft = titre->font();
  ft.setPointSizeF(ft.pointSizeF() * 1.35);
  ft.setBold(true);
  titre->setFont(ft);
  colonne->addWidget(titre);

  _message = new QLabel(this);
  _message->setObjectName(QStringLiteral("messageCode"));
  _message->setTextFormat(Qt::PlainText);
  _message->setWordWrap(true);
  _message->setText(_messageEnvoi(reponse));
  colonne->addWidget(_message);

  auto* ligne = disposition::ligne(8);
  _saisie = saisie::champ(this, QStringLiteral("saisieCode"), QStringLiteral("______"));
  _saisie->setAlignment(Qt::AlignCenter);
  _saisie->setMaxLength(6);
  // Zero to six digits are acceptable, so a partial entry such as "123" still lets Enter emit
  // returnPressed, and verifierTache() can then explain what is missing. A strict six-digit
  // pattern would make Enter do nothing.
  _saisie->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), _saisie));
  _saisie->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData);
  QFont fc = _saisie->font();
  fc.setPointSizeF(fc.pointSizeF() * 1.9);
  fc.setBold(true);
  fc.setLetterSpacing(QFont::AbsoluteSpacing, 10);
  _saisie->setFont(fc);
  _saisie->setMinimumHeight(56);
  ligne->addWidget(_saisie, 1);
  _boutonColler = new QToolButton(this);
  _boutonColler->setObjectName(QStringLiteral("collerCode"));
  _boutonColler->setToolTip(QStringLiteral("Coller le code"));
  _boutonColler->setIcon(iconePressePapiers(theme::accent()));
  _boutonColler->setIconSize(QSize(24, 24));
  _boutonColler->setMinimumSize(48, 56);
  _boutonColler->setAutoRaise(true);
  ligne->addWidget(_boutonColler);
  colonne->addLayout(ligne);

  _erreur = new QLabel(this);
  _erreur->setObjectName(QStringLiteral("erreurCode"));
  _erreur->setTextFormat(Qt::PlainText);
  _erreur->setWordWrap(true);
  _erreur->setProperty("role", "erreur");
  _erreur->hide();
  colonne->addWidget(_erreur);

  _boutonRenvoyer = new QPushButton(this);
  _boutonRenvoyer->setObjectName(QStringLiteral("renvoyerCode"));
  _boutonRenvoyer->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
  _boutonRenvoyer->setFlat(true);
  // None of the dialog's push buttons is auto-default; otherwise Enter in the input could also
  // click one, for instance sending a resend along with the check.
  _boutonRenvoyer->setAutoDefault(false);
  _boutonRenvoyer->setCursor(Qt::PointingHandCursor);
  colonne->addWidget(_boutonRenvoyer, 0, Qt::AlignLeft);

  _progression = barreAttente::creer(this, QStringLiteral("progressionCode"), 4);
  _progression->hide();
  colonne->addWidget(_progression);

  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  _boutonAnnuler = bouton::simple(QStringLiteral("Annuler"), this, {}, QStringLiteral("annulerCode"));
  _boutonAnnuler->setAutoDefault(false);
  _boutonAnnuler->setMinimumWidth(110);
  _boutonValider = bouton::simple(QStringLiteral("Valider"), this, "primaire", QStringLiteral("validerCode"));
  _boutonValider->setAutoDefault(false);
  _boutonValider->setMinimumWidth(110);
  actions->addWidget(_boutonAnnuler);
  actions->addWidget(_boutonValider);
  colonne->addLayout(actions);

  // Each edit removes the old error, and the sixth digit starts the check without a click.
  connect(_saisie, &QLineEdit::textChanged, this, [this](const QString& texte) {
    setErreur({});
    if (texte.size() == 6) _verifier();
  });
  connect(_saisie, &QLineEdit::returnPressed, this, [this] { _verifier(); });
  connect(_boutonColler, &QToolButton::clicked, this, [this] { _coller(); });
  connect(_boutonRenvoyer, &QPushButton::clicked, this, [this] { _renvoyer(); });
  connect(_boutonAnnuler, &QPushButton::clicked, this, [this] { done(0); });
  connect(_boutonValider, &QPushButton::clicked, this, [this] { _verifier(); });

  _minuteur.setRepetee(true);
  connect(&_minuteur, &Minuterie::ecoulee, this, [this] {
    // A tick that arrives after closing only stops the timer.
    if (_ferme) {
      _minuteur.arreter();
      return;
    }
    _secondes = std::max(0, _secondes - 1);
    if (_secondes == 0) _minuteur.arreter();
    majRenvoi();
  });
  // A missing or unreadable delay counts as 60 seconds and a negative one as 0, which makes the
  // resend button available at once.
  _secondes = std::max(0, _entier(reponse.value(QStringLiteral("delai_renvoi")), 60));
  _lancerMinuteur();
  majRenvoi();
  // Comes last because it measures labels that must already have their text and their place in the
  // layout.
  ajusterHauteur();
}

// Gives the two wrapped labels the height their text needs at the dialog's fixed width, then
// resizes the dialog. A width of 460 with side margins of 24 leaves 412 for the text. It has to
// run again after each change of either label.
void CodeInscriptionDialog::ajusterHauteur() {
  const QMargins m = layout()->contentsMargins();
  const int largeur = width() - m.left() - m.right();
  // isVisibleTo() also works before the dialog is on screen, when isVisible() would still be false
  // for both labels. A hidden label gets 0 and gives its space back.
  for (QLabel* l : {_message, _erreur})
    l->setMinimumHeight(l->isVisibleTo(this) ? l->heightForWidth(largeur) : 0);
  adjustSize();
}

CodeInscriptionDialog* CodeInscriptionDialog::ouvert() { return dialogueCodeOuvert.data(); }

QString CodeInscriptionDialog::erreur() const { return _erreur->isVisible() ? _erreur->text() : QString(); }

// Returns the server's success answer, or nothing if the user cancels or the dialog is destroyed.
QCoro::Task<std::optional<QJsonObject>> CodeInscriptionDialog::ouvrir(QWidget* contexte,
                                                                      QJsonObject reponse) {
  // The dialog's parent is the top-level window, not the calling widget, so it does not depend on
  // that widget's lifetime within the window.
  QPointer<CodeInscriptionDialog> d =
      new CodeInscriptionDialog(contexte ? contexte->window() : nullptr, reponse);
  dialogueCodeOuvert = d;
  d->open();
  d->_saisie->setFocus();
  // Deleted by hand: with delete-on-close the dialog would die before this coroutine resumes.
  const int resultat = co_await qCoro(d.data(), &QDialog::finished);
  std::optional<QJsonObject> sortie;
  if (d) {
    // The answer is copied out before the deletion is scheduled.
    if (resultat == QDialog::Accepted) sortie = d->_resultat;
    d->deleteLater();
  }
  co_return sortie;
}

// Button, Escape and window close all pass through here, because QDialog's accept and reject call
// done(). The flag is set before the base call emits finished, so a request still in flight finds
// it when it resumes.
void CodeInscriptionDialog::done(int r) {
  _ferme = true;
  _minuteur.arreter();
  QDialog::done(r);
}

void CodeInscriptionDialog::setErreur(const QString& texte) {
  _erreur->setText(texte);
  _erreur->setVisible(!texte.isEmpty());
  ajusterHauteur();
}

// Locks the dialog during a request. The resend button is missing from the list because
// majRenvoi() decides its state from the countdown as well.
void CodeInscriptionDialog::setOccupe(bool occupe) {
  _occupe = occupe;
  for (QWidget* w : {static_cast<QWidget*>(_saisie), static_cast<QWidget*>(_boutonColler),
                     static_cast<QWidget*>(_boutonAnnuler), static_cast<QWidget*>(_boutonValider)})
    w->setEnabled(!occupe);
  _progression->setVisible(occupe);
  majRenvoi();
  // Disabling the input took its keyboard focus away, so it is given back for the next attempt.
  if (!occupe) _saisie->setFocus();
}

// Must follow each change of _secondes or _occupe. At 45 the button reads "Renvoyer le code (45
// s)" and is disabled; it is enabled only at 0 with no request running.
void CodeInscriptionDialog::majRenvoi() {
  _boutonRenvoyer->setText(_secondes > 0 ? QStringLiteral("Renvoyer le code (%1 s)").arg(_secondes)
                                         : QStringLiteral("Renvoyer le code"));
  _boutonRenvoyer->setEnabled(!_occupe && _secondes == 0);
}

// Stopping first makes a restart begin a full second; at 0 the timer stays off.
void CodeInscriptionDialog::_lancerMinuteur() {
  _minuteur.arreter();
  if (_secondes > 0) _minuteur.demarrer(horloge::delaiMs(1000));
}

void CodeInscriptionDialog::_demarrerAttente(const QJsonValue& attente) {
  _secondes = std::max(0, _entier(attente, 60));
  _lancerMinuteur();
  majRenvoi();
}

void CodeInscriptionDialog::_verifier() {
  lancerTache(verifierTache(), QStringLiteral("Vérification du code"));
}
void CodeInscriptionDialog::_renvoyer() { lancerTache(renvoyerTache(), QStringLiteral("Nouveau code")); }

// Checks the entered code. On success the dialog closes with the answer; on refusal it stays open
// with the server's reason.
QCoro::Task<> CodeInscriptionDialog::verifierTache() {
  QString code = _saisie->text();
  code.remove(QRegularExpression(QStringLiteral("[^0-9]")));
  if (code.size() != 6) {
    // Enter pressed on the input that a refusal just emptied: the refusal says more.
    if (code.isEmpty() && !erreur().isEmpty()) co_return;
    setErreur(QStringLiteral("Saisissez le code à 6 chiffres reçu."));
    co_return;
  }
  // Drops a second trigger, such as Enter pressed just after the sixth digit, while the first
  // request is running.
  if (_occupe) co_return;
  setOccupe(true);
  setErreur({});
  QPointer<CodeInscriptionDialog> self(this);
  const auto reponse = co_await _appeler(champsCodeInscription(QStringLiteral("verifier"), _ref, code));
  // The order matters: _ferme is a member and can be read only if the dialog still exists.
  if (!self || _ferme) co_return;
  setOccupe(false);
  // No answer means _appeler() has already shown the error, so nothing must overwrite it.
  if (!reponse) co_return;
  if (reponse->value(QStringLiteral("status")).toString() == QLatin1String("success")) {
    // Stored before done(), because ouvrir() reads it once the dialog has finished.
    _resultat = *reponse;
    done(QDialog::Accepted);
    co_return;
  }
  const QString codeRefus = texteCode(reponse->value(QStringLiteral("code")));
  // Emptied first: a change of the input clears the error line.
  if (codeRefus == QLatin1String("incorrect") || codeRefus == QLatin1String("invalide")) _saisie->clear();
  const QJsonValue m = reponse->value(QStringLiteral("message"));
  setErreur(m.isString() ? m.toString() : QStringLiteral("Code refusé."));
}

QCoro::Task<> CodeInscriptionDialog::renvoyerTache() {
  // The countdown is tested here as well as on the button, so the wait holds however this task is
  // started.
  if (_occupe || _secondes > 0) co_return;
  setOccupe(true);
  setErreur({});
  QPointer<CodeInscriptionDialog> self(this);
  const auto reponse = co_await _appeler(champsCodeInscription(QStringLiteral("renvoyer"), _ref, {}));
  if (!self || _ferme) co_return;
  setOccupe(false);
  if (!reponse) co_return;
  // A resend succeeds with this status, not with the "success" used for a check.
  if (reponse->value(QStringLiteral("status")).toString() == QLatin1String("otp_envoye")) {
    // Emptied so that the new code starts from a blank input; the change handler sees zero digits
    // and starts no check.
    _saisie->clear();
    _message->setText(_messageEnvoi(*reponse));
    ajusterHauteur();
    _demarrerAttente(reponse->value(QStringLiteral("delai_renvoi")));
    co_return;
  }
  const QJsonValue m = reponse->value(QStringLiteral("message"));
  setErreur(m.isString() ? m.toString() : QStringLiteral("Envoi impossible."));
  // When the server asks for patience, its field of the same name holds the seconds: "attendre":
  // 30 restarts the countdown at 30.
  if (texteCode(reponse->value(QStringLiteral("code"))) == QLatin1String("attendre"))
    _demarrerAttente(reponse->value(QStringLiteral("attendre")));
}

// Takes the first run of six digits from the clipboard. Spaces and line breaks go first, so "Code
// : 123 456" becomes "Code:123456" and yields 123456.
void CodeInscriptionDialog::_coller() {
  QString texte = QApplication::clipboard()->text();
  texte.remove(QRegularExpression(QStringLiteral("\\s")));
  const auto trouve = QRegularExpression(QStringLiteral("[0-9]{6}")).match(texte);
  if (_ferme) return;
  if (!trouve.hasMatch()) {
    setErreur(QStringLiteral("Aucun code à 6 chiffres dans le presse-papiers."));
    return;
  }
  // Setting six digits starts the verification through the input's change.
  const QSignalBlocker bloque(_saisie);
  _saisie->setText(trouve.captured(0));
  setErreur({});
  _verifier();
}

// Sends one request and returns the JSON object of the reply. An empty result means either that
// the error line is already set or that the dialog is gone or closed, in which case nothing is
// shown.
QCoro::Task<std::optional<QJsonObject>> CodeInscriptionDialog::_appeler(ChampsFormulaire champs) {
  QPointer<CodeInscriptionDialog> self(this);
  const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(QString::fromLatin1(kChemin),
                                                                             champs, horloge::delaiMs(45000));
  if (!self || _ferme) co_return std::nullopt;
  // A reply with an HTTP error status gets its own message with the number, since the server was
  // reached.
  if (r.echec == EchecServeur::ErreurHttp) {
    setErreur(QStringLiteral("Le serveur ne répond pas correctement (%1). Réessayez.").arg(r.statutHttp));
    co_return std::nullopt;
  }
  if (r.ok()) {
    QJsonParseError e;
    const QJsonDocument doc = QJsonDocument::fromJson(r.corps, &e);
    if (e.error == QJsonParseError::NoError) {
      // Valid JSON that is not an object, such as a list, is reported as unexpected; text that
      // cannot be parsed falls through to the connection message below.
      if (doc.isObject()) co_return doc.object();
      setErreur(QStringLiteral("Réponse inattendue du serveur. Réessayez."));
      co_return std::nullopt;
    }
  }
  setErreur(
      QStringLiteral("Pas de connexion au serveur. Vérifiez votre connexion internet, puis réessayez."));
  co_return std::nullopt;
}
