/*
 * Runs the support request as a coroutine over two dialogs: a form that collects the details, then
 * a small one that shows the outcome. The click on send starts a separate task, which posts the
 * request, writes the resulting sentence into an optional shared with the coroutine and closes the
 * form. The coroutine waits for the form's finished signal and reads that optional: still empty,
 * it means the user left without sending, and no second dialog opens. The sentence therefore has
 * to be stored before the form is closed.
 */
#include "guide/parler_support.h"

#include <qcoro/qcorosignal.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <optional>

#include "core/preferences_store.h"
#include "core/taches.h"
#include "guide/aide_serveur.h"
#include "guide/guide_widgets.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/disposition.h"

namespace {

QString cleConnexionSupport(const char* cle) {
  return PreferencesStore::instance().texte(QString::fromLatin1(cle));
}

// While the request runs, leaving would hide an outcome the server may already have recorded.
class DialogueSupportGuide : public QDialog {
 public:
  using QDialog::QDialog;
  // Set when a request starts and not cleared afterwards, since the task ends the dialog through
  // accept(), which this flag does not hold back.
  bool occupe = false;
  // Escape, the close button and the window's own close control all come through here, so one test
  // covers the three ways out.
  void reject() override {
    if (!occupe) QDialog::reject();
  }
};

// The object is always a DialogueSupportGuide, although the return type hides it; the static_cast
// in the click handler of parlerAuSupport relies on this.
QDialog* dialogueSupportBase(QWidget* parent, const QString& nom, const QString& titre) {
  auto* d = new DialogueSupportGuide(parent);
  d->setObjectName(nom);
  d->setWindowTitle(titre);
  d->setModal(true);
  d->setMinimumWidth(420);
  return d;
}

// The arguments are taken by value because the coroutine outlives the click that starts it: its
// frame must own the request and a share of the outcome.
QCoro::Task<> envoyerSupport(QJsonObject demande, std::shared_ptr<std::optional<QString>> issue,
                             QPointer<QDialog> dialogue) {
  // After an exception this stays default-constructed and goes through issueSupport like an
  // ordinary answer, so the user gets a sentence in either case.
  ReponseServeur r;
  try {
    r = co_await AideServeur::poster(demande, AideServeur::kDelaiSupportMs);
  } catch (...) {
    // No answer: the failure is shown below.
  }
  *issue = issueSupport(r);
  // The dialog may have been destroyed with its parent during the wait, hence the QPointer test.
  if (dialogue) dialogue->accept();
}

}  // namespace

// The body is examined before the status: without a JSON object the connection is blamed, whatever
// the HTTP code. With status 200 and numero "A12" the text is "Le support a reçu votre demande
// (A12) : il vous recontacte."; with another status the server's own "erreur" wins over the
// general sentence.
QString issueSupport(ReponseServeur reponse) {
  const std::optional<QJsonObject> json = AideServeur::objetReponse(reponse);
  if (!json) return QStringLiteral("Demande non envoyée : vérifiez votre connexion, puis réessayez.");
  if (reponse.statutHttp == 200) {
    const QString numero = serveur::texte(json->value(QLatin1String("numero")));
    QString t = QStringLiteral("Le support a reçu votre demande");
    if (!numero.isEmpty()) t += QStringLiteral(" (") + numero + QLatin1Char(')');
    return t + QStringLiteral(" : il vous recontacte.");
  }
  const QString erreur = serveur::texte(json->value(QLatin1String("erreur")));
  return erreur.isEmpty() ? QStringLiteral("Demande non envoyée.") : erreur;
}

QCoro::Task<> parlerAuSupport(QWidget* context, QString leconTitre, QString recherche) {
  // The calling widget can disappear while either dialog is open, so it is tracked instead of
  // being used raw after a co_await.
  QPointer<QWidget> appelant(context);
  QPointer<QDialog> d =
      dialogueSupportBase(context, QStringLiteral("dialogueSupport"), QStringLiteral("Parler au support"));
  auto* l = disposition::colonne(d, {20, 18, 20, 16}, 10);
  auto* titre = texteGuide(d, QStringLiteral("Parler au support"), 19, true);
  l->addWidget(titre);
  l->addWidget(
      texteGuide(d,
                 QStringLiteral("Le support reçoit votre demande avec ce que vous avez cherché : il vous "
                                "rappelle sans vous reposer les questions."),
                 14, false, true));
  l->addWidget(texteGuide(d, QStringLiteral("Ce qui bloque (facultatif)"), 13, true));
  auto* detail = new QPlainTextEdit(d);
  detail->setObjectName(QStringLiteral("champDetail"));
  detail->setTabChangesFocus(true);
  const int ligne = detail->fontMetrics().lineSpacing();
  detail->setFixedHeight(ligne * 3 + 18);
  l->addWidget(detail);
  l->addWidget(texteGuide(d, QStringLiteral("Votre numéro"), 13, true));
  auto* numero = new QLineEdit(cleConnexionSupport("telephone"), d);
  numero->setObjectName(QStringLiteral("champNumero"));
  numero->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  numero->setMinimumHeight(38);
  l->addWidget(numero);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  auto* fermer = bouton::simple(QStringLiteral("Fermer"), d, "discret", QStringLiteral("boutonFermer"));
  auto* envoyer = bouton::regle(new BoutonOccupe(QStringLiteral("Envoyer"), d), "primaire",
                                QStringLiteral("boutonEnvoyer"));
  envoyer->setDefault(true);
  boutons->addWidget(fermer);
  boutons->addWidget(envoyer);
  l->addLayout(boutons);
  QObject::connect(fermer, &QPushButton::clicked, d, &QDialog::reject);
  // The dialog stays up, its button busy, until the server has answered.
  auto issue = std::make_shared<std::optional<QString>>();
  // The captures are copies, so the strings and the shared outcome remain valid in the handler.
  // The dialog is also the connection's context, which removes the handler along with it.
  QObject::connect(envoyer, &QPushButton::clicked, d, [=, dialogue = d.data()] {
    // Keeps a second click or Enter from sending the same request twice.
    if (envoyer->estOccupe()) return;
    envoyer->setOccupe(true);
    fermer->setEnabled(false);
    static_cast<DialogueSupportGuide*>(dialogue)->occupe = true;
    const QJsonObject demande{{"action", "support"},
                              {"application", "MERUVA"},
                              {"telephone", numero->text().trimmed()},
                              {"recherche", recherche},
                              {"leconTitre", leconTitre},
                              {"detail", detail->toPlainText().trimmed()},
                              {"nom", cleConnexionSupport("nom")},
                              {"entreprise", cleConnexionSupport("entreprise")},
                              {"compte", cleConnexionSupport("idm")}};
    // A slot cannot await, so the request runs as its own task and reports back through issue and
    // the closing of the dialog.
    lancerTache(envoyerSupport(demande, issue, dialogue), QStringLiteral("Demande au support"));
  });
  d->open();
  detail->setFocus();
  // finished is emitted for accept and reject alike; only issue tells the two apart below.
  co_await qCoro(d.data(), &QDialog::finished);
  if (d) d->deleteLater();
  if (!issue->has_value()) co_return;
  // With the caller gone or hidden, the outcome would pop up over a screen the user has already
  // left.
  if (!appelant || !appelant->isVisible()) co_return;

  QPointer<QDialog> fin =
      dialogueSupportBase(appelant, QStringLiteral("dialogueIssueSupport"), QStringLiteral("Support"));
  auto* lf = disposition::colonne(fin, {20, 18, 20, 16}, 14);
  lf->addWidget(texteGuide(fin, QStringLiteral("Parler au support"), 19, true));
  auto* texte = texteGuide(fin, **issue, 15);
  texte->setObjectName(QStringLiteral("texteIssueSupport"));
  lf->addWidget(texte);
  auto* ok = bouton::simple(QStringLiteral("Fermer"), fin, "primaire", QStringLiteral("boutonFermer"));
  ok->setDefault(true);
  lf->addWidget(ok, 0, Qt::AlignRight);
  QObject::connect(ok, &QPushButton::clicked, fin, &QDialog::accept);
  fin->open();
  co_await qCoro(fin.data(), &QDialog::finished);
  if (fin) fin->deleteLater();
}
