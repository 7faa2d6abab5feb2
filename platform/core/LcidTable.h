#pragma once
// The built-in locale-name to Windows LCID table, in the order its rows are
// inserted. The LCIDs name the application's language folders, travel in the
// usage metrics and on the relaunch command line, so they are fixed here
// rather than asked of ICU (whose answers differ for the sort variants and the
// Sami rows).
//
// Names are written in the table's own form: language, "_" and country, with
// an optional script joined to the language by "-" (az-Cyrl_AZ) and an
// optional "-" variant suffix (es_ES-tr, se_NO-lu). Keys are compared exactly,
// so es_ES-tr and es_ES-TR are two rows. Three LCIDs are shared by two names
// each: 1034 (es_ES-tr, es_ES-TR), 9225 (en_029, en_VI), 1164 (prs_AF, fa_AF).

#include <cstddef>

namespace Ryx {

struct LcidTableRow {
  const char* identifier;
  unsigned long lcid;  // decimal, as the language folders are named
};

inline constexpr LcidTableRow kLcidTable[] = {
    {"af_ZA", 1078}, {"am_ET", 1118}, {"ar_AE", 14337}, {"ar_BH", 15361},
    {"ar_DZ", 5121}, {"ar_EG", 3073}, {"ar_IQ", 2049}, {"ar_JO", 11265},
    {"ar_KW", 13313}, {"ar_LB", 12289}, {"ar_LY", 4097}, {"ar_MA", 6145},
    {"ar_OM", 8193}, {"ar_QA", 16385}, {"ar_SA", 1025}, {"ar_SY", 10241},
    {"ar_TN", 7169}, {"ar_YE", 9217}, {"arn_CL", 1146}, {"as_IN", 1101},
    {"az-Cyrl_AZ", 2092}, {"az-Latn_AZ", 1068}, {"ba_RU", 1133}, {"be_BY", 1059},
    {"bg_BG", 1026}, {"bn_BD", 2117}, {"bn_IN", 1093}, {"bo_CN", 1105},
    {"br_FR", 1150}, {"bs-Cyrl_BA", 8218}, {"bs-Latn_BA", 5146}, {"ca_ES", 1027},
    {"chr_US", 1116}, {"co_FR", 1155}, {"cs_CZ", 1029}, {"cy_GB", 1106},
    {"da_DK", 1030}, {"de_AT", 3079}, {"de_CH", 2055}, {"de_DE", 1031},
    {"de_LI", 5127}, {"de_LU", 4103}, {"dsb_DE", 2094}, {"dv_MV", 1125},
    {"el_GR", 1032}, {"en_029", 9225}, {"en_AU", 3081}, {"en_BZ", 10249},
    {"en_CA", 4105}, {"en_GB", 2057}, {"en_IE", 6153}, {"en_IN", 16393},
    {"en_JM", 8201}, {"en_MY", 17417}, {"en_NZ", 5129}, {"en_PH", 13321},
    {"en_SG", 18441}, {"en_TT", 11273}, {"en_US", 1033}, {"en_VI", 9225},
    {"en_ZA", 7177}, {"en_ZW", 12297}, {"es_AR", 11274}, {"es_BO", 16394},
    {"es_CL", 13322}, {"es_CO", 9226}, {"es_CR", 5130}, {"es_DO", 7178},
    {"es_EC", 12298}, {"es_ES", 3082}, {"es_ES-tr", 1034}, {"es_ES-TR", 1034},
    {"es_GT", 4106}, {"es_HN", 18442}, {"es_MX", 2058}, {"es_NI", 19466},
    {"es_PA", 6154}, {"es_PE", 10250}, {"es_PR", 20490}, {"es_PY", 15370},
    {"es_SV", 17418}, {"es_US", 21514}, {"es_UY", 14346}, {"es_VE", 8202},
    {"et_EE", 1061}, {"eu_ES", 1069}, {"fa_AF", 1164}, {"fa_IR", 1065},
    {"fi_FI", 1035}, {"fil_PH", 1124}, {"fo_FO", 1080}, {"fr_BE", 2060},
    {"fr_CA", 3084}, {"fr_CD", 9228}, {"fr_CH", 4108}, {"fr_CI", 12300},
    {"fr_CM", 11276}, {"fr_FR", 1036}, {"fr_LU", 5132}, {"fr_MC", 6156},
    {"fr_ML", 13324}, {"fr_RE", 8204}, {"fr_SN", 10252}, {"fy_NL", 1122},
    {"ga_IE", 2108}, {"gd_GB", 1169}, {"gl_ES", 1110}, {"gsw_FR", 1156},
    {"gu_IN", 1095}, {"ha-Latn_NG", 1128}, {"haw_US", 1141}, {"he_IL", 1037},
    {"hi_IN", 1081}, {"hr_BA", 4122}, {"hr_HR", 1050}, {"hu_HU", 1038},
    {"hsb_DE", 1070}, {"hy_AM", 1067}, {"id_ID", 1057}, {"ig_NG", 1136},
    {"ii_CN", 1144}, {"is_IS", 1039}, {"it_CH", 2064}, {"it_IT", 1040},
    {"iu-Cans_CA", 1117}, {"iu-Latn_CA", 2141}, {"ja_JP", 1041}, {"ka_GE", 1079},
    {"kk_KZ", 1087}, {"kl_GL", 1135}, {"km_KH", 1107}, {"kn_IN", 1099},
    {"ko_KR", 1042}, {"kok_IN", 1111}, {"ky_KG", 1088}, {"lb_LU", 1134},
    {"lo_LA", 1108}, {"lt_LT", 1063}, {"lv_LV", 1062}, {"mi_NZ", 1153},
    {"mk_MK", 1071}, {"ml_IN", 1100}, {"moh_CA", 1148}, {"mn-Mong_CN", 2128},
    {"mn_MN", 1104}, {"mr_IN", 1102}, {"ms_BN", 2110}, {"ms_MY", 1086},
    {"mt_MT", 1082}, {"my_MM", 1109}, {"nb_NO", 1044}, {"ne_IN", 2145},
    {"ne_NP", 1121}, {"nl_BE", 2067}, {"nl_NL", 1043}, {"nn_NO", 2068},
    {"nso_ZA", 1132}, {"oc_FR", 1154}, {"om_ET", 1138}, {"or_IN", 1096},
    {"pa_IN", 1094}, {"pl_PL", 1045}, {"prs_AF", 1164}, {"ps_AF", 1123},
    {"pt_BR", 1046}, {"pt_PT", 2070}, {"qut_GT", 1158}, {"quz_BO", 1131},
    {"quz_PE", 3179}, {"rm_CH", 1047}, {"ro_RO", 1048}, {"ru_RU", 1049},
    {"rw_RW", 1159}, {"sa_IN", 1103}, {"sah_RU", 1157}, {"se_FI", 3131},
    {"se_FI-in", 9275}, {"se_FI-lu", 8251}, {"se_NO", 1083}, {"se_NO-lu", 4155},
    {"se_NO-so", 6203}, {"se_SE", 2107}, {"se_SE-lu", 5179}, {"se_SE-so", 7227},
    {"si_LK", 1115}, {"sk_SK", 1051}, {"sl_SI", 1060}, {"so_ET", 1143},
    {"sq_AL", 1052}, {"sr-Cyrl_BA", 7194}, {"sr-Cyrl_CS", 3098}, {"sr-Cyrl_ME", 12314},
    {"sr-Cyrl_RS", 10266}, {"sr-Latn_BA", 6170}, {"sr-Latn_CS", 2074}, {"sr-Latn_ME", 11290},
    {"sr-Latn_RS", 9242}, {"sv_FI", 2077}, {"sv_SE", 1053}, {"sw_KE", 1089},
    {"syr_SY", 1114}, {"ta_IN", 1097}, {"te_IN", 1098}, {"tg-Cyrl_TJ", 1064},
    {"th_TH", 1054}, {"ti_ER", 2163}, {"ti_ET", 1139}, {"tk_TM", 1090},
    {"tn_ZA", 1074}, {"tr_TR", 1055}, {"tt_RU", 1092}, {"tzm-Latn_DZ", 2143},
    {"ug_CN", 1152}, {"uk_UA", 1058}, {"ur_IN", 2080}, {"ur_PK", 1056},
    {"uz-Cyrl_UZ", 2115}, {"uz-Latn_UZ", 1091}, {"vi_VN", 1066}, {"wo_SN", 1160},
    {"xh_ZA", 1076}, {"yo_NG", 1130}, {"zh_CN", 2052}, {"zh_HK", 3076},
    {"zh_MO", 5124}, {"zh_SG", 4100}, {"zh_TW", 1028}, {"zu_ZA", 1077},
};

inline constexpr size_t kLcidTableRowCount = sizeof kLcidTable / sizeof kLcidTable[0];
static_assert(kLcidTableRowCount == 228);

}  // namespace Ryx
