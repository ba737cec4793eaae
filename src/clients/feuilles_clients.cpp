#include "clients/feuilles_clients.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "documents/selecteur_image.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/surface.h"

namespace feuillesClients {
namespace {

QDialog* dialogue(QWidget* ecran, const QString& nom, const QString& titre, const QString& texte) {
  auto* d = new QDialog(ecran ? ecran->window() : nullptr);
  d->setObjectName(nom);
  d->setWindowTitle(titre);
  d->setMinimumWidth(380);
  d->setMaximumWidth(560);
  auto* l = disposition::colonne(d, {22, 18, 22, 16}, 12);
  l->addWidget(libelle::enveloppe(titre, d, "titre"));
  auto* t = libelle::enveloppe(texte, d);
  t->setObjectName(QStringLiteral("texte"));
  l->addWidget(t);
  return d;
}
}  // namespace

QDialog* feuille(QWidget* ecran, const QString& nom, QVBoxLayout** corps, bool detruireALaFermeture) {
  auto* d = new QDialog(ecran->window(), Qt::FramelessWindowHint | Qt::Dialog);
  d->setObjectName(nom);
  d->setAttribute(Qt::WA_StyledBackground);
  d->setAttribute(Qt::WA_DeleteOnClose, detruireALaFermeture);
  d->setProperty("role", "feuille");
  d->setModal(true);
  auto* racine = disposition::colonne(d, {0, 8, 0, 0});
  auto* poignee = new QLabel(d);
  poignee->setProperty("role", "poignee");
  poignee->setFixedSize(44, 5);
  racine->addWidget(poignee, 0, Qt::AlignHCenter);
  auto* defile = defilement::zone(d);
  auto* porteur = surface::fond(defile, "transparent");
  *corps = new QVBoxLayout(porteur);
  (*corps)->setContentsMargins(24, 8, 24, 20);
  (*corps)->setSpacing(8);
  defile->setWidget(porteur);
  racine->addWidget(defile);
  clavier::retour(d);
  return d;
}

void montrer(QDialog* f, QWidget* ecran) {
  if (QWidget* fen = ecran->window()) {
    const int largeur = std::min(fen->width(), 600);
    auto* defile = f->findChild<QScrollArea*>();
    const int voulue = (defile && defile->widget() ? defile->widget()->sizeHint().height() : 300) + 30;
    const int hauteur = std::min(voulue, fen->height() * 9 / 10);
    f->setGeometry(QRect(fen->mapToGlobal(QPoint((fen->width() - largeur) / 2, fen->height() - hauteur)),
                         QSize(largeur, hauteur)));
  }
  f->open();
}

QLineEdit* champ(QWidget* parent, QVBoxLayout* corps, const QString& libelle, const QString& nom) {
  corps->addWidget(libelle::enveloppe(libelle, parent));
  auto* e = new QLineEdit(parent);
  e->setObjectName(nom);
  e->setAccessibleName(libelle);
  corps->addWidget(e);
  return e;
}

QCoro::Task<bool> confirmer(QPointer<QWidget> ecran, QString nom, QString titre, QString texte, QString non,
                            QString oui, const char* roleOui) {
  if (!ecran) co_return false;
  QDialog* d = feuillesClients::dialogue(ecran, nom, titre, texte);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  auto* bNon = bouton::simple(non, d, "discret", QStringLiteral("non"));
  auto* bOui = bouton::simple(oui, d, roleOui, QStringLiteral("oui"));
  boutons->addWidget(bNon);
  boutons->addWidget(bOui);
  static_cast<QVBoxLayout*>(d->layout())->addLayout(boutons);
  QObject::connect(bNon, &QPushButton::clicked, d, &QDialog::reject);
  QObject::connect(bOui, &QPushButton::clicked, d, &QDialog::accept);
  clavier::premierFocus(d, bNon);
  clavier::retour(d);
  const int r = co_await dialogueDate::attendre(d);
  co_return r == QDialog::Accepted&& ecran;
}

QCoro::Task<> informer(QPointer<QWidget> ecran, QString nom, QString titre, QString texte, QString bouton) {
  if (!ecran) co_return;
  QDialog* d = feuillesClients::dialogue(ecran, nom, titre, texte);
  auto* b = bouton::simple(bouton, d, "primaire", QStringLiteral("fermer"));
  d->layout()->addWidget(b);
  d->layout()->setAlignment(b, Qt::AlignRight);
  QObject::connect(b, &QPushButton::clicked, d, &QDialog::accept);
  clavier::premierFocus(d, b);
  clavier::retour(d);
  co_await dialogueDate::attendre(d);
}

void ouvrirPage(QWidget* ecran, const QUrl& lien) {
  if (Pages::existe(QStringLiteral("MyInAppWebView"))) {
    Navigateur::de(ecran)->push(QStringLiteral("MyInAppWebView"), {{QStringLiteral("url"), lien}});
    return;
  }
  ouvreurLien::ouvrirExterne(lien);
}
}  // namespace feuillesClients
