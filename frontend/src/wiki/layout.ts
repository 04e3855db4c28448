// The page view's measures, in pixels.
export const ARTICLE_MAX = 680;
export const ASIDE_WIDTH = 180;
export const ASIDE_GAP = 32;
export const PAD_TOP = 40;
export const PAD_SIDE = 40;
export const PAD_BOTTOM = 64;
export const ROW_MAX = ARTICLE_MAX + ASIDE_GAP + ASIDE_WIDTH + 2 * PAD_SIDE;
/** The narrowest article beside which the side column is still shown. */
export const ARTICLE_MIN_BESIDE_ASIDE = 520;
export const ASIDE_MIN_AREA = ARTICLE_MIN_BESIDE_ASIDE + ASIDE_GAP + ASIDE_WIDTH + 2 * PAD_SIDE;

export function sideColumnFits(areaWidth: number): boolean {
  return areaWidth >= ASIDE_MIN_AREA;
}
