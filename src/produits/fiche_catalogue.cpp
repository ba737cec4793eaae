#include "produits/fiche_catalogue.h"

#include "guide/fiche_aide.h"

FicheAide construireFicheCatalogue(const QString& role) {
  const bool gestion = role == QLatin1String("Admin") || role == QLatin1String("Appro");
  FicheAide f;
  f.titre = QStringLiteral("Produits / Stock");
  f.aQuoiCaSert = QStringLiteral(
      "Voir ce qu'il vous reste en magasin, article par article, et agir dessus : corriger une fiche, "
      "imprimer "
      "une étiquette, inventorier.");
  f.casPratique = QStringLiteral(
      "Un client vous demande s'il vous reste de l'eau minérale. Vous tapez « eau » dans la barre de "
      "recherche : "
      "la carte vous répond 17 bouteilles.\n\n"
      "Ce 17 n'a été saisi par personne. MERUVA l'a calculé : les 24 bouteilles entrées lundi, moins les 7 "
      "vendues depuis. Si le chiffre vous surprend, l'historique de l'article vous montre chaque mouvement "
      "avec "
      "sa date.\n\n"
      "Vous aviez mis 10 en stock minimum : l'article est déjà signalé en alerte. Il est temps de "
      "recommander un "
      "carton, avant de devoir dire non au prochain client.");
  f.commentFaire
      << QStringLiteral(
             "Cherchez un article par son nom ou son code-barres dans la barre du haut. La liste se réduit à "
             "mesure que vous tapez.")
      << QStringLiteral(
             "Lisez la quantité restante sur chaque carte. C'est le stock réel, recalculé à partir de toutes "
             "les entrées et de toutes les ventes, pas un chiffre que quelqu'un aurait saisi à la main.")
      << QStringLiteral("Touchez le crayon pour corriger un prix, un nom ou un seuil d'alerte.");
  if (gestion)
    f.commentFaire << QStringLiteral(
        "Touchez la loupe « Inventorier » sur un article pour corriger sa quantité après un comptage. MERUVA "
        "enregistre l'écart comme un mouvement daté, il ne l'efface pas en silence.");
  f.commentFaire
      << QStringLiteral(
             "Touchez l'étiquette pour imprimer un code-barres collable sur le produit ou sur le rayon.")
      << QStringLiteral("Le bouton + en bas à droite crée un nouvel article, sans quitter cette liste.")
      << QStringLiteral(
             "Le menu à trois points regroupe tout le reste : inventaire complet, stock par lots, rapport du "
             "stock restant.");
  f.aSavoir = {
      {QStringLiteral("Ce que cette liste contient, et ce qu'elle ne contient pas"),
       QStringLiteral(
           "Vos articles de nature PRODUIT, que vous vendez et dont le stock monte et descend, et vos "
           "CONSOMMABLES, vos matières premières.\n\n"
           "Les deux ont un stock et se gèrent ici de la même façon. La différence est ailleurs : un Produit "
           "part "
           "à la caisse, un Consommable non. Personne ne vient acheter une orange au comptoir, et pourtant "
           "le "
           "fabricant de jus doit savoir combien il lui en reste.\n\n"
           "Les SERVICES, eux, n'ont pas de stock : ils ne peuvent pas manquer, et ils ne figurent donc pas "
           "dans "
           "vos états de stock.")},
      {QStringLiteral("Suivre une matière première"),
       QStringLiteral(
           "Un Consommable se gère par les mêmes mouvements qu'un produit. Quand vous recevez un sac "
           "d'oranges, "
           "vous faites une entrée dans Entrée de stock. Quand vous en prenez pour produire, vous faites une "
           "sortie. Votre stock de matière reste juste, sans jamais encombrer l'écran de vente.")},
      {QStringLiteral("D'où vient la quantité affichée"),
       QStringLiteral("Elle n'est jamais tapée à la main. MERUVA la recalcule à partir du journal : tout ce "
                      "qui est entré, "
                      "moins tout ce qui est sorti. C'est pour cela qu'on peut toujours répondre à la "
                      "question « pourquoi il "
                      "me reste 17 ? » en ouvrant l'historique de l'article.")},
      {QStringLiteral("Articles en alerte"),
       QStringLiteral(
           "Un article passe en alerte quand sa quantité descend sous le stock minimum que vous avez fixé "
           "sur sa "
           "fiche. C'est le signal de recommander, avant d'être à zéro et de renvoyer un client.")},
      {QStringLiteral("Modifier un article"),
       QStringLiteral(
           "Le crayon sert à corriger ce qui décrit l'article : son nom, ses prix, sa catégorie, son seuil "
           "d'alerte. Il ne sert PAS à changer la quantité : une quantité se corrige par un mouvement, pour "
           "que "
           "l'histoire du stock reste vraie.")},
      {QStringLiteral("Étiquette code-barres"),
       QStringLiteral("Imprime une étiquette collable, au format de votre rouleau. Pratique si vos articles "
                      "n'ont pas de code "
                      "imprimé par le fabricant et que vous voulez vendre à la douchette.")},
      {QStringLiteral("Stock par lots"),
       QStringLiteral("Pour les produits qui périment. Chaque arrivage garde sa date et son numéro de lot : "
                      "vous voyez quel "
                      "lot expire le premier, et la caisse sort celui-là en priorité.")},
      {QStringLiteral("Rapport Stock Restant"),
       QStringLiteral("L'état complet de ce que vous avez en magasin, avec sa valeur. C'est ce document "
                      "qu'on sort pour un "
                      "inventaire annuel ou pour un banquier.")},
      {QStringLiteral("Copier les produits"),
       QStringLiteral("Reprend votre catalogue vers une autre succursale, sans le ressaisir. Les quantités "
                      "ne suivent pas : "
                      "chaque succursale a son propre stock.")},
      {QStringLiteral("Unité des mesures"),
       QStringLiteral("La liste de vos unités (PIECES, KG, litre) et de vos contenants (Carton, Sac). Elle "
                      "sert aux fiches "
                      "produits qui vendent au détail et en gros.")},
      {QStringLiteral("Actualiser les catégories"),
       QStringLiteral("À utiliser si une catégorie a été renommée et que d'anciens articles pointent encore "
                      "vers l'ancien "
                      "nom. Sans danger : cela ne touche ni aux quantités ni aux prix.")},
      {QStringLiteral("Inventaire physique"),
       gestion
           ? QStringLiteral(
                 "Vous comptez vos rayons, vous saisissez ce que vous avez vraiment, et MERUVA enregistre la "
                 "différence comme un mouvement d'inventaire. Rien n'est effacé : vous saurez toujours qu'il "
                 "y "
                 "a eu un écart ce jour-là, et de combien. Réservé aux rôles Admin et Approvisionnement.")
           : QStringLiteral("Cette fonction est réservée aux rôles Admin et Approvisionnement. Si vous devez "
                            "corriger une "
                            "quantité après un comptage, demandez à votre responsable.")},
      {QStringLiteral("Importer et exporter"),
       QStringLiteral("Importer récupère sur cet appareil ce que le serveur possède. Exporter envoie au "
                      "serveur ce que cet "
                      "appareil a enregistré hors ligne. En usage normal vous n'avez pas à y penser : MERUVA "
                      "le fait tout "
                      "seul dès que vous avez du réseau. Ces boutons servent quand vous voulez forcer le "
                      "passage, ou vérifier "
                      "qu'il ne reste rien à envoyer.")},
      {QStringLiteral("Importer depuis Excel"),
       QStringLiteral("Pour créer des centaines d'articles d'un coup à partir d'un fichier. L'écran vous "
                      "montre d'abord ce "
                      "qu'il a compris, avant d'écrire quoi que ce soit.")},
  };
  f.ouCaMene = QStringLiteral(
      "Un article manquant se crée avec le bouton + en bas à droite. Un approvisionnement se saisit dans "
      "Entrée de "
      "stock. Et c'est Ventes ou Caisse qui fait descendre ces quantités, vente après vente.");
  return f;
}
