#include "produits/fiche_ajout_produit.h"

#include <QStringList>

FicheAide _construireFiche(const OptionsFicheProduit& o) {
  FicheAide f;
  f.titre = QStringLiteral("Nouveau produit ou service");
  f.aQuoiCaSert = QStringLiteral(
      "Créer la fiche d'un article que vous vendez, pour qu'il existe à la caisse, dans votre stock et dans "
      "vos "
      "rapports.");
  f.casPratique = QStringLiteral(
      "Vous recevez un carton de 24 bouteilles d'eau. Le fournisseur vous l'a vendu 12 000 FC, et le "
      "transport vous "
      "a coûté 1 200 FC. Votre coût de revient est donc de 550 FC la bouteille, pas 500. Vous les revendez "
      "750 "
      "FC.\n\nVous créez ici la fiche « Eau minérale 50 cl » : nature Produit, catégorie Boissons, coût de "
      "revient "
      "550, prix de vente 750, quantité actuelle 24.");
  if (o.gros)
    f.casPratique += QStringLiteral(
        " Comme vous vendez aussi le carton entier, vous remplissez les quatre champs du gros : prix 16 000 "
        "FC, unité "
        "de base PIECES, contenant Carton, 24 unités par gros.");
  f.casPratique += QStringLiteral(
      "\n\nDès que vous enregistrez, la bouteille est trouvable à la caisse, et chaque vente retire une "
      "unité de "
      "votre stock sans que vous ayez rien à faire. Le jour où il n'en reste que 3, MERUVA vous préviendra "
      "si vous "
      "avez rempli le stock minimum.");

  f.commentFaire
      << QStringLiteral(
             "Donnez un nom que vous reconnaîtrez dans une liste de plusieurs centaines d'articles. « Eau "
             "minérale 50 cl » vous servira mieux que « Eau ».")
      << QStringLiteral(
             "Choisissez la nature : Produit si vous le vendez et qu'il peut manquer, Service si vous le "
             "facturez sans stock, Consommable si c'est une matière première que vous ne vendez pas telle "
             "quelle.")
      << QStringLiteral(
             "Choisissez la catégorie. Si elle n'existe pas encore, le bouton + du champ la crée tout de "
             "suite, "
             "sans perdre ce que vous avez déjà tapé.");
  if (o.emplacements)
    f.commentFaire << QStringLiteral(
        "Indiquez où la marchandise se range : Rayon 3, Dépôt, Réserve. Dans un grand local, c'est ce qui "
        "vous évite "
        "de chercher.");
  if (o.fournisseurs)
    f.commentFaire << QStringLiteral(
        "Indiquez chez qui vous achetez cet article. Vous saurez ensuite ce que vous devez à chaque "
        "fournisseur et "
        "quels articles viennent de qui.");
  f.commentFaire
      << QStringLiteral(
             "Renseignez le coût de revient. Si vous connaissez seulement le prix payé au fournisseur, "
             "utilisez "
             "la calculatrice à droite du champ : elle additionne l'achat, le transport et les autres "
             "dépenses, "
             "et reporte le total ici.")
      << QStringLiteral(
             "Saisissez le prix de vente. Le bouton % à côté calcule ce prix à partir de la marge que "
             "vous voulez "
             "faire sur le coût de revient.");
  if (o.gros)
    f.commentFaire << QStringLiteral(
        "Remplissez les quatre champs du gros : le prix du paquet, l'unité de base (PIECES, KG), le "
        "contenant "
        "(Carton, Sac) et le nombre d'unités qu'il contient.");
  f.commentFaire << QStringLiteral("Saisissez la quantité que vous avez en main aujourd'hui.")
                 << QStringLiteral(
                        "Le code-barres est facultatif : laissez-le vide et MERUVA en fabrique un. Ne le "
                        "remplissez que si "
                        "vous voulez vendre à la douchette.")
                 << QStringLiteral("Enregistrez.");

  f.aSavoir << PointAide{
      QStringLiteral("Nature : trois choix, trois comportements"),
      QStringLiteral(
          "PRODUIT : ce que vous vendez. Il a un stock qui monte quand vous vous approvisionnez et descend à "
          "chaque "
          "vente. Il apparaît à la caisse.\n\nSERVICE : ce que vous facturez sans jamais en avoir en "
          "réserve. Une "
          "coupe de cheveux, une réparation, une consultation. Il apparaît à la caisse, mais il ne peut "
          "jamais être en "
          "rupture et ne figure pas dans vos états de stock.\n\nCONSOMMABLE : votre matière première. Elle a "
          "un "
          "stock, mais elle n'apparaît PAS à la caisse, parce que vous ne la vendez pas telle quelle. Vous "
          "la suivez "
          "par des entrées quand vous vous approvisionnez, et des sorties quand vous la consommez.")};
  f.aSavoir << PointAide{QStringLiteral("Un exemple de consommable"),
                         QStringLiteral("Vous fabriquez du jus. Ce que vous vendez, c'est le « Jus orange 30 "
                                        "cl » : nature Produit, il part à la "
                                        "caisse.\n\nMais pour le fabriquer, il vous faut des oranges, du "
                                        "sucre, des bouteilles. Ceux-là sont des "
                                        "Consommables : personne ne vient acheter une orange au comptoir, et "
                                        "pourtant vous devez savoir combien il "
                                        "vous en reste.\n\nQuand vous recevez un sac d'oranges, vous faites "
                                        "une entrée. Quand vous en prenez pour "
                                        "produire, vous faites une sortie. Votre stock de matière reste "
                                        "juste, sans jamais encombrer l'écran de "
                                        "vente.")};
  f.aSavoir << PointAide{
      QStringLiteral("Catégorie"),
      QStringLiteral("Une famille de produits : Boissons, Papeterie, Lubrifiants. Elle "
                     "vous sert deux fois. Pour retrouver un "
                     "article dans une longue liste, et pour lire vos rapports famille par "
                     "famille : vous verrez ce que les "
                     "Boissons rapportent, pas seulement le total du magasin. Le bouton + "
                     "du champ en crée une sans quitter la "
                     "page.")};
  f.aSavoir << PointAide{QStringLiteral("Coût de revient, et non prix d'achat"),
                         QStringLiteral("C'est ce que l'article vous coûte RÉELLEMENT, une fois arrivé dans "
                                        "votre magasin. Le bouton calculatrice à "
                                        "droite du champ vous laisse le composer : le prix payé au "
                                        "fournisseur, le transport, la manutention, les "
                                        "frais de douane. Le total se reporte ici. Exemple : 500 FC la "
                                        "bouteille plus 50 FC de transport font un "
                                        "coût de revient de 550 FC. Si vous notiez 500, vous croiriez gagner "
                                        "250 FC par bouteille alors que vous en "
                                        "gagnez 200.")};
  f.aSavoir << PointAide{QStringLiteral("Prix de vente et bouton %"),
                         QStringLiteral("Le bouton % fait le calcul à votre place : vous donnez la marge "
                                        "voulue, il remplit le prix de vente à "
                                        "partir du coût de revient. C'est la différence entre les deux qui "
                                        "fait votre bénéfice dans tous vos "
                                        "rapports.")};
  f.aSavoir << PointAide{QStringLiteral("Devise"),
                         QStringLiteral("La monnaie dans laquelle ces prix sont exprimés. Vérifiez-la : un "
                                        "prix saisi dans la mauvaise monnaie "
                                        "fausse votre marge et vos rapports.")};
  f.aSavoir << PointAide{
      QStringLiteral("Quantité actuelle"),
      QStringLiteral("Ce que vous avez en main au moment où vous créez la fiche. MERUVA ne "
                     "se contente pas de l'écrire : il "
                     "enregistre une vraie entrée de stock datée d'aujourd'hui, pour que "
                     "vous puissiez toujours répondre à la "
                     "question « d'où viennent ces 24 bouteilles ». Les approvisionnements "
                     "suivants passeront par Entrée de "
                     "stock, jamais en corrigeant ce champ.")};
  f.aSavoir << PointAide{
      QStringLiteral("Code-barres : facultatif"),
      QStringLiteral("Vous pouvez le laisser vide. MERUVA en fabrique un automatiquement, et l'article se "
                     "vendra normalement en "
                     "le choisissant dans la liste. Vous ne le remplissez que pour une raison : vendre à la "
                     "douchette, comme au "
                     "supermarché. Dans ce cas, scannez le vrai code-barres imprimé sur l'emballage avec le "
                     "bouton appareil "
                     "photo, ou tapez-le. Un code inventé ne sera jamais reconnu par une douchette.")};
  f.aSavoir << PointAide{QStringLiteral("% TVA"),
                         QStringLiteral("Le taux de taxe appliqué à cet article. Laissez 0 si vous ne "
                                        "facturez pas la TVA. Il apparaîtra sur la "
                                        "facture du client.")};
  f.aSavoir << PointAide{QStringLiteral("Stock minimum"),
                         QStringLiteral("Le seuil en dessous duquel vous voulez être prévenu. Mettez-y ce "
                                        "qu'il vous faut pour tenir le temps "
                                        "d'être réapprovisionné. MERUVA vous alertera avant la rupture, pas "
                                        "après. Laissez vide si l'article ne vous "
                                        "inquiète jamais.")};
  f.aSavoir << PointAide{
      QStringLiteral("Date d'expiration"),
      QStringLiteral("À remplir pour ce qui périme : médicaments, produits frais, "
                     "cosmétiques. Celle que vous mettez ici est la "
                     "date du stock que vous saisissez aujourd'hui. Aux approvisionnements "
                     "suivants, chaque arrivage porte SA "
                     "propre date et son numéro de lot, saisis dans Entrée de stock : deux "
                     "cartons du même produit peuvent "
                     "périmer à six mois d'écart. À la vente, MERUVA sort d'abord le lot "
                     "qui expire le plus tôt, pour que rien "
                     "ne vous reste sur les bras.")};
  if (o.emplacements)
    f.aSavoir << PointAide{QStringLiteral("Emplacement"),
                           QStringLiteral("Où l'article se trouve physiquement : Rayon 3, Dépôt, Réserve. Ce "
                                          "champ apparaît parce que vous avez "
                                          "activé « Emplacement des produits ». Vous pouvez le désactiver "
                                          "dans le menu à trois points de cet "
                                          "écran.")};
  if (o.fournisseurs)
    f.aSavoir << PointAide{
        QStringLiteral("Fournisseur"),
        QStringLiteral(
            "Chez qui vous achetez cet article. Ce champ apparaît parce que vous avez activé « Gérer les "
            "fournisseurs ». Renseigné, il vous permet de savoir quels articles viennent de qui, et ce que "
            "vous devez "
            "à chacun.")};
  if (o.gros) {
    f.aSavoir << PointAide{QStringLiteral("Unité de base"),
                           QStringLiteral("Comment vous comptez l'article à l'unité : PIECES, KG, litre, "
                                          "mètre. C'est dans cette unité que votre "
                                          "stock est exprimé. Touchez le champ pour choisir dans la liste ; "
                                          "si elle est vide, MERUVA y met PIECES "
                                          "et KG pour vous.")};
    f.aSavoir << PointAide{QStringLiteral("Contenant"),
                           QStringLiteral("Le nom de votre paquet : Carton, Sac, Casier, Palette. C'est ce "
                                          "que le client achète quand il prend « en "
                                          "gros ».")};
    f.aSavoir << PointAide{QStringLiteral("Nombre d'unités par gros"),
                           QStringLiteral("Combien d'unités tient dans un contenant. Avec 24, vendre un "
                                          "carton retire 24 bouteilles de votre stock, "
                                          "pas une. C'est ce chiffre qui empêche votre stock de mentir.")};
    f.aSavoir << PointAide{
        QStringLiteral("Prix de gros"),
        QStringLiteral(
            "Le prix du paquet entier, en général plus avantageux que 24 fois le prix unitaire. À la caisse, "
            "le "
            "vendeur choisira entre vendre à l'unité ou au carton, et le bon prix s'appliquera tout seul.")};
  }
  if (o.fidelite)
    f.aSavoir << PointAide{QStringLiteral("Points de fidélité"),
                           QStringLiteral("Combien de points ce produit rapporte au client qui l'achète. Ce "
                                          "champ apparaît parce que vous avez "
                                          "activé la fidélité client dans votre profil.")};
  QStringList phrases;
  if (!o.gros)
    phrases << QStringLiteral(
        "Si vous vendez aussi par carton, par sac ou par casier, activez « Vendre en gros et détail » : "
        "quatre champs "
        "apparaîtront pour le conditionnement, et la caisse proposera les deux façons de vendre.");
  if (!o.fournisseurs)
    phrases << QStringLiteral(
        "Si vous voulez suivre vos achats fournisseur par fournisseur, activez « Gérer les fournisseurs ».");
  if (!o.emplacements)
    phrases << QStringLiteral(
        "Si votre local est grand, activez « Emplacement des produits » pour noter où chaque article se "
        "range.");
  if (!phrases.isEmpty())
    f.aSavoir << PointAide{
        QStringLiteral("Des champs en plus, si vous en avez besoin"),
        QStringLiteral("Cet écran s'adapte à votre façon de travailler. ") + phrases.join(QLatin1Char(' ')) +
            QStringLiteral(" Tout cela se règle dans le menu à trois points de cet écran, et le formulaire "
                           "se met à jour aussitôt.")};
  f.ouCaMene = QStringLiteral(
      "La fiche créée, vos prochains approvisionnements passent par Entrée de stock, qui garde la trace de "
      "chaque "
      "arrivage avec son lot et sa date de péremption. Produits / Stock vous montre à tout moment ce qu'il "
      "vous "
      "reste. Et c'est Ventes ou Caisse qui fera descendre ce stock, vente après vente.");
  return f;
}
