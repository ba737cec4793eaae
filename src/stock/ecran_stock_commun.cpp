#include "stock/ecran_stock_commun.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/autorisations.h"
#include "core/chemins.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/taches.h"
#include "ui/anneau.h"
#include "ui/barre_retour.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/partage.h"
#include "ui/theme.h"

namespace ecranStock {

QWidget* barreTitre(QWidget* ecran, const QString& titre, const QString& sousTitre, QHBoxLayout** actions) {
  const BarreRetour br = barreRetour(ecran, QStringLiteral("retour"), [ecran] {
    if (auto* nav = Navigateur::de(ecran)) nav->back();
  });
  QWidget* barre = br.barre;
  QHBoxLayout* lb = br.ligne;
  auto* textes = disposition::colonne(0);
  textes->addWidget(libelle::simple(titre, barre, "titre"));
  if (!sousTitre.isEmpty()) {
    auto* s = libelle::simple(sousTitre, barre, "petit");
    s->setObjectName(QStringLiteral("sousTitre"));
    textes->addWidget(s);
  }
  lb->addLayout(textes, 1);
  auto* droite = disposition::ligne(4);
  lb->addLayout(droite);
  lb->addWidget(new ImageTheme(QStringLiteral("assets/images/logomeruva_sombre.png"), QSize(34, 34), barre));
  if (actions) *actions = droite;
  clavier::retour(ecran);
  return barre;
}

namespace {

// The dialog's choice: 0 share, 1 show, 2 save; -1 closed.
QCoro::Task<int> choisirActionPdf(QPointer<QWidget> ecran) {
  if (!ecran) co_return -1;
  QPointer<QDialog> d = new QDialog(ecran->window());
  d->setObjectName(QStringLiteral("rapportGenere"));
  d->setWindowTitle(QStringLiteral("Rapport généré"));
  d->setModal(true);
  d->setMinimumWidth(420);
  auto* l = disposition::colonne(d, {24, 20, 24, 16}, 12);
  l->addWidget(libelle::simple(QStringLiteral("Rapport généré"), d, "titre"));
  l->addWidget(libelle::simple(QStringLiteral("Choisissez une action"), d));
  auto* rangee = new QHBoxLayout;
  rangee->addStretch();
  int choix = -1;
  const QList<std::pair<QString, QString>> boutons{
      {QStringLiteral("partager"), QStringLiteral("Partager")},
      {QStringLiteral("afficher"), QStringLiteral("Afficher")},
      {QStringLiteral("sauvegarder"), QStringLiteral("Sauvegarder")}};
  QPushButton* premier = nullptr;
  for (int i = 0; i < boutons.size(); ++i) {
    auto* b = bouton::simple(boutons[i].second, d, i == 1 ? "primaire" : "secondaire", boutons[i].first);
    QObject::connect(b, &QPushButton::clicked, d, [d, i, &choix] {
      choix = i;
      d->accept();
    });
    rangee->addWidget(b);
    if (i == 1) premier = b;
  }
  l->addLayout(rangee);
  clavier::premierFocus(d, premier);
  // No choice, or the dialog gone with its window, stays -1.
  co_await dialogueDate::attendre(d);
  co_return choix;
}

QString copieDatee(const QString& dossier, const QString& prefixe) {
  const QString base = prefixe + QLatin1Char('_') + horloge::maintenant().toString(formatsDate::kFichier);
  QString nom = chemins::nomFichierSur(base + QStringLiteral(".pdf"));
  for (int n = 2; QFile::exists(QDir(dossier).filePath(nom)); ++n)
    nom = chemins::nomFichierSur(base + QLatin1Char('_') + QString::number(n) + QStringLiteral(".pdf"));
  return QDir(dossier).filePath(nom);
}

}  // namespace

QCoro::Task<> optionsPdf(QPointer<QWidget> ecran, QString fichier, QString prefixe) {
  const int choix = co_await choisirActionPdf(ecran);
  if (!ecran || choix < 0) co_return;
  if (choix == 0) {
    partage::partagerCopie(fichier, QStringLiteral("Rapport"), QString());
    co_return;
  }
  QString cible = fichier;
  if (choix == 2) {
    if (!co_await Autorisations::accordee(Permission::Stockage)) co_return;
    if (!ecran) co_return;
    const QString dossier = chemins::dossierDocuments(QStringLiteral("Quovane"));
    if (dossier.isEmpty()) throw ErreurMeruva(QStringLiteral("dossier Quovane introuvable"));
    cible = copieDatee(dossier, prefixe);
    if (!QFile::copy(fichier, cible)) throw ErreurMeruva(QStringLiteral("copie impossible: ") + cible);
  }
  if (auto* nav = Navigateur::de(ecran))
    nav->push(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), cible}});
}

QCoro::Task<bool> confirmer(QPointer<QWidget> ecran, QString nom, QString titre, QString corps, QString oui,
                            bool titreReplie) {
  if (!ecran) co_return false;
  QPointer<QDialog> d = new QDialog(ecran->window());
  d->setObjectName(nom);
  d->setWindowTitle(titre);
  d->setModal(true);
  d->setMinimumWidth(440);
  auto* l = disposition::colonne(d, {24, 20, 24, 16}, 12);
  auto* t = libelle::simple(titre, d, "titre");
  if (titreReplie) t->setWordWrap(true);
  l->addWidget(t);
  auto* c = libelle::simple(corps, d);
  c->setWordWrap(true);
  c->setObjectName(QStringLiteral("texte"));
  l->addWidget(c);
  auto* rangee = new QHBoxLayout;
  rangee->addStretch();
  auto* non = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annuler"));
  auto* ok = bouton::simple(oui, d, "primaire", QStringLiteral("confirmer"));
  ok->setDefault(true);
  QObject::connect(non, &QPushButton::clicked, d, &QDialog::reject);
  QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  rangee->addWidget(non);
  rangee->addWidget(ok);
  l->addLayout(rangee);
  clavier::premierFocus(d, ok);
  co_return co_await dialogueDate::attendre(d) == QDialog::Accepted;
}

void ajouterAttente(QStackedWidget* pile) {
  auto* attente = new QWidget(pile);
  auto* la = new QVBoxLayout(attente);
  la->addWidget(new Anneau(36, attente), 0, Qt::AlignCenter);
  pile->addWidget(attente);
}

QVBoxLayout* ajouterListe(QStackedWidget* pile, QWidget** liste) {
  auto* defilement = defilement::zone(pile);
  *liste = new QWidget(defilement);
  (*liste)->setProperty("role", "transparent");
  auto* l = disposition::colonne(*liste, {16, 12, 16, 12}, 8);
  defilement->setWidget(*liste);
  pile->addWidget(defilement);
  return l;
}

void viderListe(QVBoxLayout* liste) {
  while (QLayoutItem* it = liste->takeAt(0)) {
    if (QWidget* w = it->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete it;
  }
}

QColor rougeFonce() { return theme::estSombre() ? QColor(0xEF, 0x9A, 0x9A) : QColor(0x8E, 0x00, 0x00); }
QColor rouge() { return theme::couleurs().erreur; }
QColor orange() { return theme::couleurs().attention; }
QColor vert() { return theme::couleurs().succes; }
QColor bleuGris() { return theme::estSombre() ? QColor(0x90, 0xA4, 0xAE) : QColor(0x45, 0x5A, 0x64); }

}  // namespace ecranStock

TexteColore::TexteColore(const QString& texte, QWidget* parent) : QLabel(texte, parent) {
  setTextFormat(Qt::PlainText);
}

void TexteColore::setCouleur(std::function<QColor()> couleur) {
  _couleur = std::move(couleur);
  update();
}

void TexteColore::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(couleur());
  p.setFont(font());
  const QRect r = contentsRect();
  p.drawText(r, static_cast<int>(alignment()), fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
}

CarteCliquable::CarteCliquable(std::function<void()> action, QWidget* parent)
    : QFrame(parent), _action(std::move(action)) {
  setAttribute(Qt::WA_StyledBackground);
  setProperty("role", "carte");
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
}

void CarteCliquable::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _action) _action();
}

void CarteCliquable::keyPressEvent(QKeyEvent* e) {
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && _action) {
    _action();
    return;
  }
  QFrame::keyPressEvent(e);
}
