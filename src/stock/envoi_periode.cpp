#include "stock/envoi_periode.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/envoi_manuel.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "guide/fiche_aide.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/voile.h"

namespace envoiPeriode {
QCoro::Task<QString> envoyer(QString debut, QString fin) {
  auto& p = PreferencesStore::instance();
  const QString idm = p.texte(QStringLiteral("idm"));
  EnvoiManuel e;
  e.table = QStringLiteral("entre_sorties");
  e.selection = QStringLiteral(
      "idm = ? AND id_suc = ? AND date_operation >= ? AND date_operation <= ? AND "
      "operation <> 'Report initial'");
  e.arguments = {idm, p.texte(QStringLiteral("idsuc")), debut, fin};
  e.chemin = QStringLiteral("/meruva/mob/sync_entrees.php");
  e.champ = QStringLiteral("entrees");
  e.autresChamps = {{QStringLiteral("idm"), idm}};
  e.tranche = 0;
  e.delaiMs = kDelaiMs;
  const ResultatEnvoiManuel r = co_await envoiManuel::envoyer(e);
  switch (r.issue) {
    case ResultatEnvoiManuel::Issue::Rien:
      co_return QStringLiteral("Aucune donnée à synchroniser pour la période sélectionnée !");
    case ResultatEnvoiManuel::Issue::Envoye:
      co_return QStringLiteral("Opérations stock synchronisées en ligne avec succès !");
    case ResultatEnvoiManuel::Issue::Refuse:
    case ResultatEnvoiManuel::Issue::Echec:
      break;
  }
  co_return r.message;
}

namespace {
QDialog* dialoguePeriode(QWidget* ecran, std::shared_ptr<std::pair<QDate, QDate>> dates) {
  auto* d = new QDialog(ecran ? ecran->window() : nullptr);
  d->setObjectName(QStringLiteral("dialoguePeriode"));
  d->setWindowTitle(QStringLiteral("Sélectionner la période"));
  d->setMinimumWidth(360);
  auto* l = disposition::colonne(d, {24, 20, 24, 16});
  auto* titre = libelle::simple(QStringLiteral("Sélectionner la période"), d, "titre");
  l->addWidget(titre);
  auto ligne = [d, l](const QString& nom, const QString& libelle) {
    auto* b = new QPushButton(d);
    b->setObjectName(nom);
    b->setProperty("role", "secondaire");
    b->setText(libelle + QStringLiteral(" : Non sélectionnée   📅"));
    l->addWidget(b);
    return b;
  };
  auto* debut = ligne(QStringLiteral("dateDebut"), QStringLiteral("Date de début"));
  auto* fin = ligne(QStringLiteral("dateFin"), QStringLiteral("Date de fin"));
  auto choisir = [d, dates](QPushButton* b, QString libelle, bool premier) {
    QPointer<QDialog> dd(d);
    QPointer<QPushButton> bb(b);
    lancerTache(
        [](QPointer<QDialog> dd, QPointer<QPushButton> bb, QString libelle, bool premier,
           std::shared_ptr<std::pair<QDate, QDate>> dates) -> QCoro::Task<> {
          const auto j = co_await dialogueDate::choisir(dd, libelle, horloge::maintenant().date(),
                                                        QDate(2019, 1, 1), QDate(2100, 1, 1));
          if (!j || !bb) co_return;
          (premier ? dates->first : dates->second) = *j;
          bb->setText(libelle + QStringLiteral(" : ") + j->toString(formatsDate::kJourSaisiCourt) +
                      QStringLiteral("   📅"));
        }(dd, bb, libelle, premier, dates),
        QStringLiteral("date de période"));
  };
  QObject::connect(debut, &QPushButton::clicked, d,
                   [=] { choisir(debut, QStringLiteral("Date de début"), true); });
  QObject::connect(fin, &QPushButton::clicked, d,
                   [=] { choisir(fin, QStringLiteral("Date de fin"), false); });
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annuler"));
  auto* confirmer = bouton::simple(QStringLiteral("Confirmer"), d, "primaire", QStringLiteral("confirmer"));
  boutons->addWidget(annuler);
  boutons->addWidget(confirmer);
  l->addLayout(boutons);
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  QObject::connect(confirmer, &QPushButton::clicked, d, [d, dates] {
    if (!dates->first.isValid() || !dates->second.isValid())
      Avis::info(QStringLiteral("Veuillez sélectionner les deux dates"), 4000, d->parentWidget());
    else
      d->accept();
  });
  clavier::premierFocus(d, debut);
  clavier::actionPrincipale(d, confirmer);
  d->setAttribute(Qt::WA_DeleteOnClose);
  return d;
}
}  // namespace

QCoro::Task<std::optional<std::pair<QDate, QDate>>> _showDateRangePickerDialog(QPointer<QWidget> ecran) {
  auto dates = std::make_shared<std::pair<QDate, QDate>>();
  const int code = co_await dialogueDate::attendre(dialoguePeriode(ecran, dates));
  if (code != QDialog::Accepted) co_return std::nullopt;
  co_return *dates;
}

QCoro::Task<> envoiVentesPeriode(QPointer<QWidget> ecran, std::function<void(bool)> occupe) {
  const auto periode = co_await _showDateRangePickerDialog(ecran);
  if (!periode || !ecran) co_return;
  if (occupe) occupe(true);
  QString message;
  try {
    message = co_await envoyer(periode->first.toString(formatsDate::kJourStocke),
                               periode->second.toString(formatsDate::kJourStocke));
  } catch (const std::exception& e) {
    message = texteErreur(e);
  }
  if (!ecran) co_return;
  Avis::info(message, 4000, ecran->window());
  if (occupe) occupe(false);
}

FicheAide construireFiche(const ReglagesMouvement& r) {
  const bool gros = r.venteGrosDetail == QLatin1String("oui");
  const bool lots = r.gererExpiration == QLatin1String("oui");
  const bool fournisseurs = r.gererFournisseur == QLatin1String("oui");
  FicheAide f;
  f.titre = QStringLiteral("Entrée de stock");
  f.aQuoiCaSert = QStringLiteral(
      "Enregistrer tout ce qui fait bouger votre stock sans passer par une vente : les "
      "arrivages, les sorties, les pertes, les retours.");
  QString deuxieme = QStringLiteral(
      "Vous ouvrez cet écran, vous cherchez « Eau minérale 50 cl », vous choisissez "
      "l'opération Entrée.");
  if (gros)
    deuxieme +=
        QStringLiteral(" Vous choisissez le type « gros » et vous tapez 10 : MERUVA comprend 240 unités.");
  deuxieme += QStringLiteral(" Vous notez le numéro de facture 4471.");
  if (lots)
    deuxieme +=
        QStringLiteral(" Vous notez le numéro de lot et la date de péremption inscrits sur le carton.");
  deuxieme += QStringLiteral(" Vous validez.");
  f.casPratique =
      QStringLiteral(
          "Votre fournisseur vous livre 10 cartons de 24 bouteilles d'eau, avec sa facture n° 4471.") +
      QStringLiteral("\n\n") + deuxieme + QStringLiteral("\n\n") +
      QStringLiteral(
          "Votre stock passe de 17 à 257 bouteilles, immédiatement. Et dans six mois, si le compte ne "
          "tombe pas juste, l'historique vous montrera cet arrivage du 11 octobre, ses 240 unités et "
          "la facture 4471.");
  f.commentFaire
      << QStringLiteral("Cherchez l'article dans la liste, puis touchez-le.")
      << QStringLiteral(
             "Choisissez l'opération : Entrée quand la marchandise arrive, Sortie quand elle part sans "
             "être vendue, et les autres selon le cas.")
      << QStringLiteral("Saisissez la quantité.");
  if (gros)
    f.commentFaire << QStringLiteral(
        "Si vous recevez des cartons, choisissez le type « gros » : MERUVA multipliera par le "
        "nombre d'unités que contient un carton. 10 cartons de 24 feront 240 unités, vous n'avez "
        "pas à calculer.");
  f.commentFaire << QStringLiteral(
      "Vérifiez le prix d'achat et le prix de vente : ceux que vous laissez ici deviennent les "
      "nouveaux prix de la fiche produit.");
  if (fournisseurs) f.commentFaire << QStringLiteral("Indiquez le fournisseur qui vous a livré.");
  if (lots)
    f.commentFaire << QStringLiteral(
        "Pour un article qui périme, saisissez son numéro de lot et sa date de péremption. "
        "Chaque arrivage garde les siens.");
  f.commentFaire
      << QStringLiteral(
             "Ajoutez le numéro de la facture du fournisseur si vous l'avez : c'est ce qui vous "
             "permettra de retrouver l'arrivage plus tard.")
      << QStringLiteral(
             "Un motif est utile sur les Sorties, les Pertes et les Avaries : dans six mois, « cassé au "
             "transport » vaudra mieux que rien.")
      << QStringLiteral("Validez. La quantité du produit est recalculée aussitôt.");
  auto point = [&f](const QString& t, const QString& x) { f.aSavoir << PointAide{t, x}; };
  point(QStringLiteral("Pourquoi passer par ici plutôt que corriger la fiche"),
        QStringLiteral(
            "Parce qu'une quantité ne se corrige pas, elle se justifie. Chaque opération saisie ici est "
            "datée, nommée et signée. Le jour où un chiffre vous surprend, l'historique vous dit exactement "
            "ce qui est entré, ce qui est sorti et pourquoi. Une fiche qu'on modifie à la main ne raconte "
            "rien."));
  point(QStringLiteral("Entrée"),
        QStringLiteral(
            "La marchandise arrive : vous vous êtes approvisionné. C'est l'opération la plus fréquente, et "
            "la seule qui fasse monter votre stock avec un prix d'achat."));
  point(QStringLiteral("Retour"),
        QStringLiteral(
            "Un client vous rapporte un article et vous le remettez en rayon. Le stock remonte, mais la "
            "vente d'origine reste dans vos comptes : on ne réécrit pas le passé, on enregistre ce qui "
            "s'est passé ensuite."));
  point(QStringLiteral("Sortie"),
        QStringLiteral(
            "La marchandise part sans être vendue. Vous l'offrez, vous la prenez pour votre usage, ou vous "
            "consommez une matière première pour produire. Le stock descend sans qu'il y ait de recette : "
            "c'est normal, et le motif explique pourquoi."));
  point(QStringLiteral("Perdu et Avarie"),
        QStringLiteral(
            "Perdu pour ce qui a disparu, Avarie pour ce qui est cassé ou périmé. Les deux font descendre "
            "le stock. Les séparer vous permet de voir, en fin d'année, ce que vous coûtent le vol et la "
            "casse."));
  point(QStringLiteral("Motif"),
        QStringLiteral(
            "Facultatif, mais c'est lui qui donne du sens à l'opération des mois plus tard. « Carton tombé "
            "à la livraison » ou « offert au client pour un retard » : trois mots qui vous éviteront de "
            "chercher."));
  point(QStringLiteral("Prix d'achat et prix de vente"),
        QStringLiteral(
            "Ils sont repris de la fiche produit, et vous pouvez les corriger ici. Attention : ce que vous "
            "laissez devient le nouveau prix de la fiche. Si votre fournisseur a augmenté, c'est le bon "
            "endroit pour le répercuter."));
  point(QStringLiteral("Numéro de facture"),
        QStringLiteral(
            "Le numéro de la facture de votre fournisseur. Il relie votre stock à votre papier : si un écart "
            "apparaît, vous retrouvez l'arrivage concerné au lieu de tout reprendre."));
  if (gros)
    point(QStringLiteral("Type : détail ou gros"),
          QStringLiteral(
              "En « détail », vous saisissez des unités. En « gros », vous saisissez des paquets, et MERUVA "
              "multiplie par le nombre d'unités qu'il contient. Vérifiez bien ce choix : 10 saisis en gros "
              "ne valent pas 10 en détail."));
  if (lots)
    point(QStringLiteral("Numéro de lot et date de péremption"),
          QStringLiteral(
              "Chaque arrivage garde les siens. Deux cartons du même produit peuvent périmer à six mois "
              "d'écart, et c'est bien ainsi qu'il faut les suivre. À la vente, MERUVA sort d'abord le lot "
              "qui expire le plus tôt, pour que rien ne vous reste sur les bras."));
  if (r.enLigne())
    point(QStringLiteral("Transfert entre succursales"),
          QStringLiteral(
              "Déplace de la marchandise d'une succursale vers une autre : elle sort de l'une et entre dans "
              "l'autre, en une seule opération. Les deux stocks restent justes sans double saisie. Cette "
              "opération a besoin d'une connexion, parce qu'elle touche deux succursales à la fois."));
  else
    point(QStringLiteral("Transférer vers une autre succursale"),
          QStringLiteral(
              "Le transfert touche deux succursales en même temps : il demande donc d'être connecté. Sans "
              "connexion, enregistrez une Sortie ici, et une Entrée dans la succursale qui reçoit."));
  point(QStringLiteral("Historique et rapport"),
        QStringLiteral(
            "L'historique liste toutes vos opérations, la plus récente en premier. Le rapport les résume sur "
            "une période que vous choisissez : c'est ce qu'on sort pour comprendre un écart ou préparer une "
            "commande."));
  f.ouCaMene = QStringLiteral(
      "Un article absent de la liste se crée d'abord dans Nouveau produit. Les quantités que "
      "vous saisissez ici apparaissent aussitôt dans Produits / Stock, et c'est Ventes ou Caisse "
      "qui les fera redescendre.");
  return f;
}
}  // namespace envoiPeriode
