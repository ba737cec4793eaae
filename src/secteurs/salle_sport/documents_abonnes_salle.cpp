// The member's QR card and the members reports of the register, on what it has loaded.
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/horloge.h"
#include "core/taches.h"
#include "impression/rapport_genere.h"
#include "secteurs/salle_sport/abonnes_salle_screen.h"
#include "secteurs/salle_sport/code_qr_salle.h"
#include "secteurs/salle_sport/documents_salle_pdf.h"
#include "secteurs/salle_sport/feuille_salle.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/voile.h"

namespace documentsAbonnesSalle {
namespace {
const QString kTache = QStringLiteral("Documents abonnés salle");

// The values go to EnteteSalle by position, so their order here has to follow its fields.
EnteteSalle entete(const ContexteSalle& c) {
  return {c.entreprise, c.adresse, c.telephone, c.nomSuccursale, c.idSuc};
}
}  // namespace
}  // namespace documentsAbonnesSalle

// Payload and name are worked out once, before the dialog opens. open() does not block, so the
// caller gets the pointer while the dialog is showing; WA_DeleteOnClose makes that pointer invalid
// after closing.
QDialog* AbonnesSalleScreen::_showQr(const Row& abonne) {
  const QString payload = documentsSalle::payloadQr(abonne);
  const QString nom = salleSport::texte(abonne.value(QStringLiteral("nom")));
  auto* d = new QDialog(window());
  d->setObjectName(QStringLiteral("qrAbonne"));
  d->setWindowTitle(nom);
  d->setAttribute(Qt::WA_DeleteOnClose);
  auto* racine = new QVBoxLayout(d);
  auto* defile = defilement::zone(d);
  auto* porteur = new QWidget(defile);
  auto* l = new QVBoxLayout(porteur);
  l->setSpacing(12);
  auto* titre = libelle::simple(nom, porteur, "titre", QStringLiteral("nomQr"));
  titre->setAlignment(Qt::AlignCenter);
  l->addWidget(titre);
  auto* code = new CodeQrSalle(payload, 210, 12, porteur);
  code->setObjectName(QStringLiteral("codeQr"));
  l->addWidget(code, 0, Qt::AlignHCenter);
  auto* legende =
      libelle::simple(QStringLiteral("QR personnel — à scanner à l'accueil (modèle A)."), porteur, "discret");
  legende->setAlignment(Qt::AlignCenter);
  legende->setWordWrap(true);
  l->addWidget(legende);
  defile->setWidget(porteur);
  racine->addWidget(defile, 1);
  // The buttons go into the outer layout, not the scrolled column, so they stay in view when the
  // window is too low for the code.
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  auto* fermer = bouton::simple(QStringLiteral("Fermer"), d, "discret", QStringLiteral("fermer"));
  auto* pdf =
      bouton::simple(QStringLiteral("📄  PDF / Partager"), d, "primaire", QStringLiteral("pdfPartager"));
  boutons->addWidget(fermer);
  boutons->addWidget(pdf);
  racine->addLayout(boutons);
  connect(fermer, &QPushButton::clicked, d, &QDialog::reject);
  // The dialog's parent is the window, not this screen, so the screen may be destroyed first. The
  // guarded pointer then turns null and the click only closes the dialog.
  QPointer<AbonnesSalleScreen> self(this);
  connect(pdf, &QPushButton::clicked, d, [d, self, payload, nom] {
    d->accept();
    if (self) lancerTache(self->_shareQrPdf(payload, nom), documentsAbonnesSalle::kTache);
  });
  d->setMinimumSize(320, 400);
  clavier::retour(d);
  clavier::premierFocus(d, pdf);
  poserVoile(d);
  d->open();
  return d;
}

// Both parameters are taken by value so that the coroutine frame owns them, whatever becomes of
// the button's lambda while the task is suspended. A failure to build the PDF is reported and ends
// the task before any copy is written.
QCoro::Task<> AbonnesSalleScreen::_shareQrPdf(QString payload, QString nom) {
  QByteArray pdf;
  try {
    pdf = documentsSalle::pdfCarteQr(documentsAbonnesSalle::entete(_c), payload, nom);
  } catch (const std::exception& e) {
    Avis::erreur(QStringLiteral("Erreur : ") + texteErreur(e), Avis::kDureeLongueMs, window());
    co_return;
  }
  co_await _showPdfOptions(pdf, QStringLiteral("qr_abonne"));
}

// Offers the reports as buttons; the key of the one pressed travels through _generateReport to
// construireRapport, which picks title, columns and rows from it.
FeuilleSalle* AbonnesSalleScreen::_chooseReport() {
  auto* f = new FeuilleSalle(this, QStringLiteral("choixRapport"), QStringLiteral("Quel rapport générer ?"));
  QWidget* p = f->corps()->parentWidget();
  QPointer<AbonnesSalleScreen> self(this);
  // construireRapport tests for "actifs" and "expires" and treats any other key as the
  // soon-to-expire report, so a new entry here needs its own branch there. An unused second line
  // must be "" and not null, because its first character is read below.
  const struct {
    const char* cle;
    const char* signe;
    const char* couleur;
    const char* libelle;
    const char* sousLigne;
  } entrees[] = {{"actifs", "✔", "#2E7D32", "Abonnés actifs", ""},
                 {"expires", "✖", "#C62828", "Abonnements expirés", ""},
                 {"bientot", "⌛", "#B26A00", "Expirent dans moins de 3 jours", "Accès salle ou coaching"}};
  for (const auto& e : entrees) {
    const QString cle = QString::fromLatin1(e.cle);
    auto* b = new QPushButton(p);
    b->setObjectName(QStringLiteral("rapport_") + cle);
    b->setProperty("role", "discret");
    b->setAccessibleName(QString::fromUtf8(e.libelle));
    b->setMinimumHeight(e.sousLigne[0] ? 58 : 46);
    auto* lb = disposition::ligne(b, {12, 6, 12, 6});
    auto* signe = new QLabel(QString::fromUtf8(e.signe), b);
    signe->setStyleSheet(QStringLiteral("color: %1; font-size: 20px;").arg(QString::fromLatin1(e.couleur)));
    signe->setFixedWidth(30);
    lb->addWidget(signe);
    auto* textes = new QVBoxLayout;
    auto* t = new QLabel(QString::fromUtf8(e.libelle), b);
    police::gras(t);
    textes->addWidget(t);
    if (e.sousLigne[0]) {
      auto* s = new QLabel(QString::fromUtf8(e.sousLigne), b);
      s->setProperty("role", "discret");
      textes->addWidget(s);
    }
    lb->addLayout(textes, 1);
    // The labels cover much of the button; letting mouse events through them makes the whole
    // surface react as one button.
    for (QLabel* l : b->findChildren<QLabel*>()) l->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(b, &QPushButton::clicked, f, [f, self, cle] {
      f->accept();
      // The sheet is closed first, then the report starts only if the screen still exists and is
      // visible.
      if (self && self->isVisible()) lancerTache(self->_generateReport(cle), documentsAbonnesSalle::kTache);
    });
    f->corps()->addWidget(b);
  }
  f->montrer();
  return f;
}

QCoro::Task<> AbonnesSalleScreen::_generateReport(QString cle) {
  // The date is read once and used for both the selection and the printed edition date, so the two
  // agree even when midnight passes in between.
  const QDate aujourdhui = horloge::maintenant().date();
  const documentsSalle::Rapport r = documentsSalle::construireRapport(cle, _abonnes, _echeances, aujourdhui);
  // An empty selection ends here with a notice, so no PDF with a bare header row is produced.
  if (r.lignes.isEmpty()) {
    Avis::attention(QStringLiteral("Aucune donnée pour ce rapport."), 3000, window());
    co_return;
  }
  QByteArray pdf;
  try {
    pdf = documentsSalle::pdfRapport(documentsAbonnesSalle::entete(_c), r, aujourdhui);
  } catch (const std::exception& e) {
    Avis::erreur(QStringLiteral("Erreur : ") + texteErreur(e), Avis::kDureeLongueMs, window());
    co_return;
  }
  co_await _showPdfOptions(pdf, QStringLiteral("salle_") + cle);
}

// Common end of the QR card and the reports: the bytes are first written to a working copy, and
// the options then work on that path. An empty path means the write failed. The name is built by
// the caller, for instance "salle_expires" for the expired report.
QCoro::Task<> AbonnesSalleScreen::_showPdfOptions(QByteArray pdf, QString nom) {
  const QString copie = rapportGenere::ecrireCopieTravail(pdf, nom);
  if (copie.isEmpty()) {
    Avis::erreur(QStringLiteral("Erreur : le document n'a pas pu être écrit."), Avis::kDureeLongueMs,
                 window());
    co_return;
  }
  co_await rapportGenere::proposer(this, copie, nom);
}
